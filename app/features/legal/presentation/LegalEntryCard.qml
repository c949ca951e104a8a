import QtQuick
import Quorvel.Kit
import Quorvel.Legal

// One card of the legal list: an icon in a tinted square, a title, a subtitle; a chevron and a
// tap when it leads somewhere.
Rectangle {
    id: card
    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property bool tappable: true
    signal tapped()

    implicitHeight: Math.max(72, row.implicitHeight + 32)
    radius: 16
    color: tap.pressed ? AppTheme.lightPanel : AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 10
            color: AppTheme.actionIconSurface
            AppIcon {
                anchors.centerIn: parent
                name: card.icon
                size: 22
                color: AppTheme.iconTileInk
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 40 - row.spacing - (card.tappable ? 24 + row.spacing : 0)
            spacing: 2
            Text {
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: card.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: card.tappable ? 2 : 3
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
        AppIcon {
            visible: card.tappable
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 24
            color: AppTheme.muted
        }
    }
    TapHandler {
        id: tap
        enabled: card.tappable
        onTapped: card.tapped()
    }
}
