import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The app's one window. Built hidden: the host places it and shows it with its first frame.
ApplicationWindow {
    id: window
    title: "Quorvel"
    x: 10
    y: 10
    width: 1280
    height: 720

    property AppStartup startup: null
    property string refusal: ""

    // The start-up shell: one screen that says how the start is going (or why it was refused).
    Label {
        objectName: "startupText"
        visible: window.refusal.length > 0 || window.startup === null || !window.startup.done
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: window.refusal.length > 0 ? window.refusal
            : window.startup === null ? "Starting Quorvel..." : window.startup.message
        font.pixelSize: 20
    }
}
