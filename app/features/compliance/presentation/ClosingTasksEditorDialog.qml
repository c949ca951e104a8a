import QtQuick
import Quorvel.Kit
import Quorvel.Compliance

// The restaurant's closing jobs: reorder, rename, delete and add, then one Save.
AppFormDialog {
    id: dialog
    title: editor.texts.closingJobs
    message: editor.texts.closingJobsHint
    submitLabel: editor.texts.save
    busy: editor.busy
    formNote: editor.note
    submitHandler: editor.loadState === 1 ? function() { editor.save(dialog) } : null

    ClosingTasksEditorModel {
        id: editor
        view: dialog.contentItem
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 6
        visible: editor.loadState === 1

        Text {
            width: parent.width
            visible: editor.emptyText.length > 0
            text: editor.emptyText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
        }
        Repeater {
            model: editor.rows
            delegate: Rectangle {
                id: taskRow
                required property string label
                required property bool canMoveUp
                required property bool canMoveDown
                required property int index
                width: parent.width
                height: Math.max(52, taskLabel.implicitHeight + 16, buttons.height + 8)
                radius: 10
                color: AppTheme.lightPanel
                Text {
                    id: taskLabel
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.right: buttons.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: taskRow.label
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                }
                AppActionBar {
                    id: buttons
                    width: 4 * 42 + 3 * 8
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    size: AppActionBarModel.Icons
                    actions: [
                        AppAction { label: editor.texts.moveUp; icon: "arrow_up"; kind: AppAction.Action; handler: taskRow.canMoveUp ? function() { editor.moveUp(taskRow.index) } : null }, // qmllint disable unqualified
                        AppAction { label: editor.texts.moveDown; icon: "arrow_down"; kind: AppAction.Action; handler: taskRow.canMoveDown ? function() { editor.moveDown(taskRow.index) } : null }, // qmllint disable unqualified
                        AppAction { label: editor.texts.rename; icon: "edit"; kind: AppAction.Action; handler: function() { editor.askRename(taskRow.index) } }, // qmllint disable unqualified
                        AppAction { label: editor.texts.deleteLabel; icon: "delete"; kind: AppAction.Action; handler: function() { editor.remove(taskRow.index) } } // qmllint disable unqualified
                    ]
                }
            }
        }
        AppField {
            width: parent.width
            label: editor.texts.addJob
            Row {
                width: parent.width
                spacing: 8
                AppTextField {
                    id: field
                    objectName: "closingJobInput"
                    width: parent.width - addBar.width - 8
                    placeholderText: editor.texts.jobExample
                    maximumLength: editor.labelLimit
                    onAccepted: if (editor.add(text)) text = ""
                }
                AppActionBar {
                    id: addBar
                    width: 42
                    anchors.verticalCenter: field.verticalCenter
                    size: AppActionBarModel.Icons
                    actions: [ AppAction { label: editor.texts.add; icon: "add"; kind: AppAction.Action; handler: function() { if (editor.add(field.text)) field.text = "" } } ]
                }
            }
        }
    }
}
