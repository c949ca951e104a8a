import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The app's one window. Built hidden: the host places it and shows it with its first frame.
// Until start-up is done it is the start-up shell: one screen that says how the start is going,
// or why it was refused; then the app wrapper takes over for the rest of the run.
ApplicationWindow {
    id: window
    title: "Quorvel"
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
        message: window.startup === null ? "Starting Quorvel..." : window.startup.message
    }

    // The app's views by their file, once start-up is done: naming their type here would load them
    // and everything they use before the window's first frame. That frame drawn, the file compiles
    // on the type loader's thread while start-up goes on.
    Loader {
        anchors.fill: parent
        active: window.started
        onActiveChanged: show()
        Component.onCompleted: show()
        function show() {
            if (active && !item) setSource("AppWrapperView.qml", {wrapper: window.startup.wrapper})
        }
    }
    property bool appViewCompiling: false  // set at the first frame
    Connections {
        target: window
        enabled: !window.appViewCompiling
        function onFrameSwapped() {
            window.appViewCompiling = true
            Qt.callLater(window.compileAppView)
        }
    }
    function compileAppView() { Qt.createComponent("AppWrapperView.qml", Component.Asynchronous, window) }
}
