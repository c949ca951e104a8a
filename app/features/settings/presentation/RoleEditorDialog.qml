import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// The role editor: name, highest discount and the five switches; a custom role can be deleted.
AppFormDialog {
    id: dialog
    property string roleId: ""
    readonly property RoleEditorModel model: editor

    title: editor.title
    submitLabel: editor.submitLabel
    frameWidth: 520
    busy: editor.busy
    submitHandler: function() { editor.save() }
    extraActions: editor.canDelete ? [deleteAction] : []

    RoleEditorModel {
        id: editor
        onCloseRequested: dialog.finish(true)
    }
    onAboutToShow: editor.startWith(dialog.roleId)

    AppAction {
        id: deleteAction
        label: editor.texts.deleteLabel
        kind: AppAction.Risky
        risk: AppRiskConfirm {
            title: editor.texts.deleteRole
            message: editor.deleteMessage
            confirmLabel: editor.texts.deleteLabel
        }
        onConfirmed: editor.deleteRole()
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 16

        AppField {
            width: parent.width
            label: editor.texts.roleName
            required: true
            liveError: editor.nameError
            Column {
                width: parent.width
                spacing: 4
                AppTextField {
                    width: parent.width
                    text: editor.name
                    readOnly: editor.nameReadOnly
                    placeholderText: editor.texts.roleNameExample
                    maximumLength: FieldLengths.roleName
                    hasError: editor.nameError.length > 0
                    onTextEdited: editor.name = text
                }
                Text {
                    visible: editor.nameNote.length > 0
                    text: editor.nameNote
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                    color: AppTheme.muted
                }
            }
        }
        AppField {
            width: parent.width
            label: editor.texts.maxDiscount
            liveError: editor.discountError
            Column {
                width: parent.width
                spacing: 4
                Row {
                    width: parent.width
                    spacing: 8
                    AppTextField {
                        width: parent.width - 28
                        text: editor.discountText
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        hasError: editor.discountError.length > 0
                        onTextEdited: editor.discountText = text
                    }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "%"; font.family: AppTheme.fontFamily; font.pixelSize: 15; color: AppTheme.muted }
                }
                Text {
                    text: editor.texts.maxDiscountHint
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                    color: AppTheme.muted
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
        Text {
            text: editor.texts.canChange
            font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold; font.letterSpacing: 1
            color: AppTheme.muted
        }
        Repeater {
            model: editor.switches
            delegate: Item {
                id: switchRow
                required property string key
                required property string label
                required property string detail
                required property bool on
                width: parent ? parent.width : 0
                height: Math.max(texts.implicitHeight, toggle.implicitHeight)
                Column {
                    id: texts
                    width: parent.width - toggle.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: switchRow.label
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily; font.pixelSize: 14
                        color: AppTheme.ink
                    }
                    Text {
                        width: parent.width
                        text: switchRow.detail
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily; font.pixelSize: 12
                        color: AppTheme.muted
                    }
                }
                Switch {
                    id: toggle
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: switchRow.on
                    enabled: !editor.busy // qmllint disable unqualified
                    onToggled: editor.toggle(switchRow.key) // qmllint disable unqualified
                }
            }
        }
    }
}
