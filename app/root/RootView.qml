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

    readonly property bool refused: refusal.length > 0
    readonly property bool started: !refused && startup !== null && startup.done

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
        message: window.startup === null ? RootTexts.starting : window.startup.message
    }

    Loader {
        anchors.fill: parent
        active: window.started
        sourceComponent: AppWrapperView { wrapper: window.startup.wrapper } // qmllint disable unqualified
    }
}
