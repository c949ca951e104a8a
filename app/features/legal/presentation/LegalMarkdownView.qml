import QtQuick
import Quorvel.Kit
import Quorvel.Legal

// The blocks of a legal document, top to bottom. Texts are styled text built from escaped runs.
Column {
    id: view
    property RowListModel blocks: null

    Repeater {
        model: view.blocks
        delegate: Column {
            id: block
            required property string kind
            required property string text
            required property int level
            required property var items
            required property var cards
            width: view.width // qmllint disable unqualified

            Item {
                width: 1
                height: block.kind === "heading" ? (block.level === 1 ? 0 : 16)
                        : block.kind === "divider" ? 12 : 0
            }
            TextEdit {
                visible: block.kind === "heading" || block.kind === "paragraph"
                width: parent.width
                readOnly: true
                selectByMouse: true
                text: visible ? block.text : ""
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                color: "#111827"
                font.family: AppTheme.fontFamily
                font.pixelSize: block.kind !== "heading" ? 14 : block.level === 1 ? 22
                                : block.level === 2 ? 18 : 15
                font.weight: block.kind === "heading" ? Font.Bold : Font.Normal
            }
            Column {
                visible: block.kind === "bullets"
                width: parent.width
                spacing: 6
                Repeater {
                    model: block.kind === "bullets" ? block.items : []
                    delegate: Row {
                        id: bullet
                        required property var modelData
                        width: block.width // qmllint disable unqualified
                        spacing: 8
                        Text {
                            text: "\u2022"
                            color: "#111827"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                        TextEdit {
                            width: parent.width - 16
                            readOnly: true
                            selectByMouse: true
                            text: bullet.modelData
                            textFormat: TextEdit.RichText
                            wrapMode: TextEdit.Wrap
                            color: "#111827"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
            Column {
                visible: block.kind === "table"
                width: parent.width
                spacing: 8
                Repeater {
                    model: block.kind === "table" ? block.cards : []
                    delegate: Rectangle {
                        id: tableCard
                        required property var modelData
                        width: block.width // qmllint disable unqualified
                        height: cells.implicitHeight + 24
                        radius: 10
                        color: "#F5F7FA"
                        border.width: 1
                        border.color: "#D7DEE7"
                        Column {
                            id: cells
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            Repeater {
                                model: tableCard.modelData
                                delegate: Column {
                                    id: cell
                                    required property var modelData
                                    width: cells.width // qmllint disable unqualified
                                    Text {
                                        visible: cell.modelData.label.length > 0
                                        width: parent.width
                                        text: cell.modelData.label
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: AppTheme.muted
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 12
                                    }
                                    TextEdit {
                                        width: parent.width
                                        readOnly: true
                                        selectByMouse: true
                                        text: cell.modelData.text
                                        textFormat: TextEdit.RichText
                                        wrapMode: TextEdit.Wrap
                                        color: "#111827"
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 14
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                visible: block.kind === "divider"
                width: parent.width
                height: 1
                color: "#D7DEE7"
            }
            Item {
                width: 1
                height: block.kind === "heading" ? 8 : 12
            }
        }
    }
}
