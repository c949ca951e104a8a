import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: window
    title: "Quorvel"
    x: 10
    y: 10
    width: 1280
    height: 720

    Label {
        anchors.centerIn: parent
        text: "Starting Quorvel..."
        font.pixelSize: 20
    }
}
