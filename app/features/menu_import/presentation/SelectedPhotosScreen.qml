import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.MenuImport

// The photos of one import in page order: move, remove, add more or take more, then Import.
// Closes with the final list of photos, or nothing on Cancel.
AppDialogFrame {
    id: screen
    property var photos

    title: selected.title
    frameWidth: 720
    blockBack: selected.starting
    actions: [takeAction, addAction, importAction]
    trailing: Component {
        AppLink {
            label: MenuImportTexts.cancel
            handler: selected.starting ? null : function() { screen.finish() } // qmllint disable unqualified
        }
    }

    // A row's icon button; its label is the tooltip and the accessible name.
    component RowButton: Button {
        id: rowButton
        property string iconName: ""
        property string label: ""
        property bool risky: false
        property var handler: null
        enabled: typeof handler === "function"
        onClicked: { const run = rowButton.handler; run() }
        implicitWidth: 40
        implicitHeight: 40
        padding: 9
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.text: label
        Accessible.name: label
        contentItem: AppIcon {
            name: rowButton.iconName
            size: 20
            color: !rowButton.enabled ? AppTheme.muted : (rowButton.risky ? AppTheme.risky : AppTheme.actionIcon)
        }
        background: Rectangle {
            radius: 14
            color: !rowButton.enabled ? AppTheme.lightPanel
                                      : (rowButton.risky ? AppTheme.dangerIconSurface : AppTheme.actionIconSurface)
            border.width: rowButton.risky ? 1 : 0
            border.color: rowButton.enabled ? AppTheme.riskyBorder : AppTheme.outline
        }
    }

    SelectedPhotosModel {
        id: selected
        photos: screen.photos
    }

    AppAction {
        id: takeAction
        label: MenuImportTexts.takePhoto
        icon: "photo_camera"
        handler: selected.mayAdd ? function() { selected.takePhoto() } : null
    }
    AppAction {
        id: addAction
        label: MenuImportTexts.addPhotos
        icon: "image"
        handler: selected.mayAdd ? function() { selected.addPhotos() } : null
    }
    AppAction {
        id: importAction
        label: MenuImportTexts.importLabel
        kind: AppAction.Main
        handler: selected.mayImport ? function() { screen.finish(selected.startImport()) } : null
    }

    AppLoadingOverlay {
        width: parent ? parent.width : 0
        height: photoColumn.implicitHeight
        busy: selected.starting
        message: selected.startingTitle

        Column {
            id: photoColumn
            width: parent.width
            spacing: 10

            Rectangle {
                width: parent.width
                height: summaryTexts.implicitHeight + 24
                radius: 14
                color: AppTheme.lightPanel
                Column {
                    id: summaryTexts
                    x: 14
                    y: 12
                    width: parent.width - totalText.implicitWidth - 42
                    spacing: 2
                    Text {
                        width: parent.width
                        text: selected.summaryTitle
                        textFormat: Text.PlainText
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Text {
                        width: parent.width
                        text: selected.summaryNote
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
                Text {
                    id: totalText
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: selected.totalSizeText
                    textFormat: Text.PlainText
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }

            Repeater {
                model: selected.rows
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string title
                    required property string sizeText
                    required property var bytes
                    required property bool mayMoveUp
                    required property bool mayMoveDown
                    required property bool mayRemove
                    width: parent ? parent.width : 0
                    height: Math.max(82, rowTexts.implicitHeight + 24)
                    radius: 14
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.outline

                    Rectangle {
                        id: thumbFrame
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 58
                        height: 58
                        radius: 8
                        color: AppTheme.lightPanel
                        clip: true
                        MenuPhotoThumbnail {
                            id: thumb
                            anchors.fill: parent
                            bytes: row.bytes
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !thumb.readable
                            name: "image"
                            size: 26
                            color: AppTheme.muted
                        }
                    }
                    Column {
                        id: rowTexts
                        anchors.left: thumbFrame.right
                        anchors.leftMargin: 12
                        anchors.right: rowButtons.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.title
                            textFormat: Text.PlainText
                            // A file's name is cut in the middle: its start and its type stay.
                            readonly property bool elideAllowed: true
                            elide: Text.ElideMiddle
                            color: AppTheme.ink
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            text: row.sizeText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                    Row {
                        id: rowButtons
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        RowButton {
                            iconName: "arrow_up"
                            label: MenuImportTexts.moveUp
                            handler: row.mayMoveUp ? function() { selected.moveUp(row.index) } : null
                        }
                        RowButton {
                            iconName: "arrow_down"
                            label: MenuImportTexts.moveDown
                            handler: row.mayMoveDown ? function() { selected.moveDown(row.index) } : null
                        }
                        RowButton {
                            iconName: "delete"
                            label: MenuImportTexts.remove
                            risky: true
                            handler: row.mayRemove ? function() { selected.remove(row.index) } : null
                        }
                    }
                }
            }
        }
    }
}
