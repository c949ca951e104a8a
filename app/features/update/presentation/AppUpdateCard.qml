import QtQuick
import Quorvel.Kit
import Quorvel.Update

// The App card: the running app's version on one line. No actions.
Rectangle {
    id: card
    implicitHeight: 76
    radius: 20
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    AppUpdateCardModel { id: appCard }

    Rectangle {
        id: tile
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44; height: 44
        radius: 12
        color: AppTheme.actionIconSurface
        AppIcon { anchors.centerIn: parent; name: "update"; size: 22; color: AppTheme.iconTileInk }
    }
    Column {
        x: tile.x + tile.width + 14
        width: card.width - x - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            text: appCard.title
            font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold
            color: AppTheme.ink
        }
        AsyncText {
            width: parent.width
            fact: appCard.version
            what: appCard.what
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily; font.pixelSize: 13
            color: AppTheme.muted
        }
    }
}
