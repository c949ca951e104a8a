import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Settings

// The restaurant's weekly store hours: shown, or edited by the owner and saved after a
// confirmation. Takes no inputs; placed on the Staff tab and in the business day's gate.
Rectangle {
    id: card
    readonly property StoreHoursCardModel model: cardModel

    implicitWidth: 600
    implicitHeight: column.implicitHeight + 36
    radius: 24
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    StoreHoursCardModel { id: cardModel }

    Column {
        id: column
        x: 18; y: 18
        width: card.width - 36
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(header.implicitHeight, bar.implicitHeight)
            Row {
                id: header
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "time"; size: 22; color: AppTheme.teal }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: cardModel.title
                    font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
                    color: AppTheme.ink
                }
            }
            AppActionBar {
                id: bar
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - header.implicitWidth - 12)
                size: AppActionBarModel.Compact
                busy: cardModel.saving
                actions: cardModel.editing ? (cardModel.showCancel ? [cancelAction, saveAction] : [saveAction]) : [editAction]
            }
        }
        Text {
            width: parent.width
            text: cardModel.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily; font.pixelSize: 13
            color: AppTheme.muted
        }
        AsyncDataView {
            width: parent.width
            fact: cardModel.settings
            source: AsyncDataSource.Cloud
            errorTitle: cardModel.failedTitle
            onRetry: cardModel.retry()
            loaded: Component {
                StoreHoursEditor {
                    width: column.width // qmllint disable unqualified
                    editor: cardModel.editor // qmllint disable unqualified
                    fieldError: cardModel.fieldError // qmllint disable unqualified
                }
            }
        }
    }

    AppAction { id: editAction; label: cardModel.texts.edit; icon: "edit"; kind: AppAction.Action; handler: cardModel.canEdit ? function() { cardModel.edit() } : null }
    AppAction { id: cancelAction; label: cardModel.texts.cancel; kind: AppAction.Dismiss; handler: function() { cardModel.cancel() } }
    AppAction { id: saveAction; label: cardModel.texts.save; icon: "check"; kind: AppAction.Main; handler: cardModel.canSave ? function() { cardModel.save() } : null }

    AppConfirmationDialog {
        id: confirmation
        parent: T.Overlay.overlay
        title: cardModel.confirmTitle
        message: cardModel.confirmMessage
        confirmLabel: cardModel.texts.save
        cancelLabel: cardModel.texts.cancel
        icon: "time"
        confirmHandler: function() { cardModel.confirmSave() }
        onClosed: cardModel.dismissConfirm()
    }
    Connections {
        target: cardModel
        function onStateChanged() {
            if (cardModel.confirming && !confirmation.visible) confirmation.open()
            else if (!cardModel.confirming && confirmation.visible) confirmation.close()
        }
    }
}
