import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// "Restore deleted menu?": choose one of the copies kept for 30 days.
AppConfirmationDialog {
    id: dialog
    property RestorePickerModel model: null

    title: MenuTexts.restoreTitle
    message: MenuTexts.restoreMessage
    icon: "restore"
    confirmLabel: MenuTexts.restoreMenu

    AppField {
        width: parent ? parent.width : 0
        label: MenuTexts.deletedMenu
        required: true
        error: dialog.model ? dialog.model.error : ""
        Column {
            width: parent.width
            Repeater {
                model: dialog.model ? dialog.model.rows : null
                Item {
                    id: choice
                    required property string key
                    required property string title
                    required property string subtitle
                    required property int index
                    objectName: key
                    width: parent.width
                    height: Math.max(48, lines.implicitHeight + 12)
                    RadioButton {
                        id: radio
                        anchors.verticalCenter: parent.verticalCenter
                        checked: dialog.model !== null && dialog.model.selected === choice.index // qmllint disable unqualified
                        checkable: false
                        onClicked: dialog.model.selected = choice.index // qmllint disable unqualified
                    }
                    Column {
                        id: lines
                        anchors.verticalCenter: parent.verticalCenter
                        x: radio.width + 4
                        width: parent.width - x
                        TapHandler { onTapped: dialog.model.selected = choice.index } // qmllint disable unqualified
                        Text {
                            width: parent.width
                            text: choice.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            color: AppTheme.ink
                        }
                        Text {
                            width: parent.width
                            text: choice.subtitle
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            color: AppTheme.muted
                        }
                    }
                }
            }
        }
    }
}
