import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel

// The app's one window. Built hidden: the host places it and shows it with its first frame.
// Until start-up is done it is the start-up shell: one screen that says how the start is going,
// or why it was refused; then the app wrapper takes over for the rest of the run.
ApplicationWindow {
    id: window
    title: RootTexts.appName
    x: 10
    y: 10
    width: 1280
    height: 720
    color: AppTheme.pageBackground
    font: AppTheme.bodyFont

    property AppStartup startup: null
    property string refusal: ""
    // Set from C++ once the window has drawn this start-up screen (or shows none): the app's view
    // is built after the first frame, which then needs only this screen and the kit.
    property bool startScreenDrawn: false

    readonly property bool refused: refusal.length > 0
    readonly property bool started: !refused && startup !== null && startup.done && startScreenDrawn

    AppStartRefusedScreen {
        objectName: "startRefusedScreen"
        anchors.fill: parent
        visible: window.refused
        message: window.refusal
    }

    AppLoadingScreen {
        objectName: "startupScreen"
        anchors.fill: parent
        visible: !window.refused && !window.started
        message: window.startup === null || window.startup.done ? RootTexts.starting : window.startup.message
    }

    // The app's view comes from its file: naming its type here would load every module of the
    // till, and everything their screens use, before the window's first frame.
    Loader {
        anchors.fill: parent
        active: window.started
        Component.onCompleted: setSource("AppWrapperView.qml", {wrapper: Qt.binding(() => window.startup.wrapper)})
    }
}
