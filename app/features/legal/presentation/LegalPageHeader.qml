import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Legal

// The legal pages' top bar: a back button and the page's title on one line.
Rectangle {
    id: bar
    property string title: ""
    signal back()

    height: 64
    color: AppTheme.surface

    Button {
        id: backButton
        objectName: "legalBack"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        flat: true
        onClicked: bar.back()
        contentItem: AppIcon {
            name: "chevron_right"
            size: 28
            rotation: 180
            color: AppTheme.ink
        }
        background: Rectangle {
            radius: 24
            color: backButton.down ? AppTheme.lightPanel : "transparent"
        }
    }
    Text {
        anchors.left: backButton.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppTheme.ink
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.weight: Font.Bold
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.outline
    }
}
