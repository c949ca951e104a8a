import QtQuick
import Quorvel.Kit
import Quorvel.TableService

// A table still has unpaid orders: take payment, void them all, or cancel.
AppFormDialog {
    id: dialog
    property SessionCloseChoiceModel model: null

    title: model ? model.title : ""
    message: model ? model.message : ""
    frameWidth: 420
    busy: model ? model.busy : false
    submitLabel: model ? model.texts.takePayment : ""
    submitHandler: model && model.mayTakePayment ? function() { dialog.model.takePayment() } : null
    formNote: model ? model.formNote : ""
    extraActions: model && model.hasVoid ? [voidAction] : []

    Connections {
        target: dialog.model
        function onFinished(answer) { dialog.finish(answer) }
    }

    AppAction {
        id: voidAction
        label: dialog.model ? dialog.model.texts.voidOrders : ""
        kind: AppAction.Risky
        risk: AppRiskConfirm {
            title: dialog.model ? dialog.model.voidTitle : ""
            message: dialog.model ? dialog.model.voidMessage : ""
            confirmLabel: dialog.model ? dialog.model.voidConfirm : ""
            icon: dialog.model ? dialog.model.voidIcon : ""
        }
        reason: AppRiskReason { hint: dialog.model ? dialog.model.voidHint : "" }
        onConfirmed: function(reason) { dialog.model.voidAll(reason, dialog.contentItem) }
    }
}
