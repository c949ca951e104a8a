import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Orders

// The question a print action asks before it runs (a risky cancel, an older day's print); yes
// runs the action through the model.
AppConfirmationDialog {
    id: question
    property PrintActionsModel model: null
    property string action: ""

    parent: T.Overlay.overlay
    cancelLabel: "Cancel"
    confirmHandler: function() {
        question.finish(true)
        question.model.confirm(question.action)
    }

    function ask(action, title, message, confirmLabel, icon, risky) {
        question.action = action
        question.title = title
        question.message = message
        question.confirmLabel = confirmLabel
        question.icon = icon
        question.risky = risky
        question.open()
    }

    Connections {
        target: question.model
        function onQuestionAsked(action, title, message, confirmLabel, icon, risky) {
            question.ask(action, title, message, confirmLabel, icon, risky)
        }
    }
}
