import QtQuick
import Quorvel.Kit

// A form: "Cancel", any extra actions, then the submit button, which validates the form first.
// Without a submit handler the button is disabled and the note says why.
AppDialogFrame {
    id: dialog
    property string submitLabel: KitTexts.save
    property var submitHandler: null
    property var cancelHandler: null
    property list<AppAction> extraActions
    property string formNote: ""
    readonly property AppAction submitAction: submit

    scrollable: true
    note: KitRules.formNoteShown(typeof submitHandler === "function", busy) ? formNote : ""
    actions: {
        const list = [cancel]
        for (let i = 0; i < extraActions.length; ++i) list.push(extraActions[i])
        list.push(submit)
        return list
    }

    AppAction {
        id: cancel
        label: KitTexts.cancel
        kind: AppAction.Dismiss
        handler: function() {
            if (typeof dialog.cancelHandler === "function") dialog.cancelHandler()
            else dialog.finish()
        }
    }
    AppAction {
        id: submit
        label: dialog.submitLabel
        kind: AppAction.Main
        submitsForm: true
        handler: typeof dialog.submitHandler === "function" ? dialog.submitHandler : null
    }
}
