import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.MenuImport

// "Previous Imports": a tapped tile closes the dialog with its position.
AppNoticeDialog {
    id: history
    property var tiles: []
    title: MenuImportTexts.previousImports
    message: MenuImportTexts.previousImportsMessage
    frameWidth: 560
    closeOnTapOutside: true
    buttonLabel: MenuImportTexts.cancel
    dismissStyle: true

    Column {
        width: parent ? parent.width : 0
        spacing: 10
        Repeater {
            model: history.tiles
            delegate: Rectangle {
                id: tile
                required property var modelData
                required property int index
                width: parent.width
                height: tileRow.implicitHeight + 20
                radius: 12
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.outline
                RowLayout {
                    id: tileRow
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 12
                    AppIcon { name: "document"; size: 22; color: AppTheme.teal }
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            width: parent.width
                            text: tile.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: AppTheme.ink
                        }
                        Text {
                            width: parent.width
                            text: tile.modelData.counts
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            color: AppTheme.muted
                        }
                        Text {
                            width: parent.width
                            text: tile.modelData.files
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: AppTheme.muted
                        }
                    }
                    AppIcon { name: "chevron_right"; size: 18; color: AppTheme.muted }
                }
                MouseArea { anchors.fill: parent; onClicked: history.finish(tile.index) } // qmllint disable unqualified
            }
        }
    }
}
