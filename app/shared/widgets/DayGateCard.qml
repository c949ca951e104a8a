import QtQuick
import Quorvel.Kit

// A centred, scrollable card on the page: an icon tile, a title, a message, the caller's
// content, and the support contact line.
Rectangle {
    id: page
    property string icon: ""
    property string title: ""
    property string message: ""
    property int cardWidth: 520
    property bool showsSupport: true
    default property alias content: extra.data

    color: AppTheme.pageBackground

    AppScrollArea {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)

        Rectangle {
            id: card
            width: Math.min(page.cardWidth, page.width - 32)
            height: column.implicitHeight + 48
            anchors.centerIn: parent
            radius: 20
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline

            Column {
                id: column
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 56
                    radius: 14
                    color: AppTheme.actionIconSurface
                    AppIcon {
                        anchors.centerIn: parent
                        name: page.icon
                        size: 30
                        color: AppTheme.iconTileInk
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: page.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                }
                SupportContact {
                    width: parent.width
                    visible: page.showsSupport
                    centred: true
                }
                Column {
                    id: extra
                    width: parent.width
                    spacing: 14
                }
            }
        }
    }
}
