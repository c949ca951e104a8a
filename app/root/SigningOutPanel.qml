import QtQuick
import Quorvel.Kit
import Quorvel

// Covers the whole window while sign-out runs; it has no controls and takes every tap.
Rectangle {
    id: panel
    color: AppTheme.pageBackground

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
    }

    Rectangle {
        anchors.centerIn: parent
        width: 280
        height: column.implicitHeight + 48
        radius: 20
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.outline

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16
            AppPanelIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 68
                height: 68
                radius: 17
            }
            AppSpinner { anchors.horizontalCenter: parent.horizontalCenter; size: 28; stroke: 3 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: RootTexts.signingOut
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
    }
}
