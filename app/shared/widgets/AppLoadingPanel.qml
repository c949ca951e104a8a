import QtQuick
import Quorvel.Kit

// The app icon, a spinner and a message on a white panel.
Rectangle {
    id: panel
    property string message: ""

    width: 280
    implicitWidth: 280
    implicitHeight: column.implicitHeight + 48
    height: implicitHeight
    radius: 20
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Rectangle {  // the soft shadow
        z: -1
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.leftMargin: -2
        anchors.rightMargin: -2
        anchors.bottomMargin: -8
        radius: parent.radius + 4
        color: Qt.rgba(0.07, 0.09, 0.15, 0.06)
    }
    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        AppPanelIcon { anchors.horizontalCenter: parent.horizontalCenter }
        AppSpinner { anchors.horizontalCenter: parent.horizontalCenter; size: 28; stroke: 3 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }
}
