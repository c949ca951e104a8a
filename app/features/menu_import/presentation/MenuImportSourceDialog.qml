import QtQuick
import Quorvel.Kit
import Quorvel.MenuImport

// Where an import's pages come from: a previous import, the camera or files. Closes with the
// tile's action, or nothing on Cancel.
AppNoticeDialog {
    id: dialog
    property bool hasPreviousImports: false

    title: sources.title
    message: sources.message
    buttonLabel: sources.cancelLabel
    dismissStyle: true
    frameWidth: 460

    MenuImportSourceDialogModel {
        id: sources
        hasPreviousImports: dialog.hasPreviousImports
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        Repeater {
            model: sources.tiles
            delegate: Rectangle {
                id: tile
                required property string icon
                required property string title
                required property string subtitle
                required property int action
                width: parent ? parent.width : 0
                height: Math.max(64, tileTexts.implicitHeight + 24)
                radius: 14
                color: tileTap.pressed ? Qt.darker(AppTheme.lightPanel, 1.04) : AppTheme.lightPanel
                border.width: 1
                border.color: AppTheme.outline

                TapHandler {
                    id: tileTap
                    onTapped: dialog.finish(tile.action) // qmllint disable unqualified
                }
                Rectangle {
                    id: tileIcon
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 12
                    color: AppTheme.actionIconSurface
                    AppIcon { anchors.centerIn: parent; name: tile.icon; size: 22; color: AppTheme.iconTileInk }
                }
                Column {
                    id: tileTexts
                    anchors.left: tileIcon.right
                    anchors.leftMargin: 14
                    anchors.right: chevron.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: tile.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Text {
                        width: parent.width
                        text: tile.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
                AppIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 22
                    color: AppTheme.muted
                }
            }
        }
    }
}
