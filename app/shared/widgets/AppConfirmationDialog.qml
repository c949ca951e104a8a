import QtQuick
import Quorvel.Kit

// A yes-or-no question, plain or risky. Confirm closes it with true, cancel with false.
AppDialogFrame {
    id: dialog
    property string confirmLabel: "Confirm"
    property string cancelLabel: "Cancel"
    property bool risky: false
    // Replaces closing with true (a dialog that answers with more than yes).
    property var confirmHandler: null

    frameWidth: 380
    scrollable: true
    busy: false
    iconColor: risky ? AppTheme.risky : AppTheme.iconTileInk
    iconBackground: risky ? Qt.rgba(0xE9 / 255, 0xB4 / 255, 0xB4 / 255, 0.35) : AppTheme.actionIconSurface
    actions: [cancelAction, confirmAction]

    AppAction {
        id: cancelAction
        label: dialog.cancelLabel
        kind: AppAction.Dismiss
        handler: function() { dialog.finish(false) }
    }
    AppAction {
        id: confirmAction
        label: dialog.confirmLabel
        kind: dialog.risky ? AppAction.RiskCheck : AppAction.Main
        submitsForm: true
        handler: function() {
            if (typeof dialog.confirmHandler === "function") dialog.confirmHandler()
            else dialog.finish(true)
        }
    }
}
