import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Orders

// A ticket's print actions: a row of icon buttons for list rows, or of compact buttons for cards,
// at the start or the end. What fits, the questions and the work are PrintActionsModel's.
Item {
    id: bar
    // The ticket (an order as the view models give it).
    property var order
    property string olderDayLabel: ""
    property bool icons: false
    property bool alignEnd: false
    // Extra space around the buttons, when the caller wants it.
    property real padding: 0
    readonly property PrintActionsModel model: actionsModel

    signal done()

    implicitWidth: 200
    implicitHeight: actionsModel.actions.count > 0 ? row.height + 2 * padding : 0
    visible: actionsModel.actions.count > 0

    PrintActionsModel {
        id: actionsModel
        order: bar.order
        olderDayLabel: bar.olderDayLabel
        onDone: bar.done()
    }

    PrintActionRow {
        id: row
        x: bar.padding
        y: bar.padding
        width: bar.width - 2 * bar.padding
        actions: actionsModel.actions
        busy: actionsModel.busy
        icons: bar.icons
        alignEnd: bar.alignEnd
        onActionPressed: function(name) { actionsModel.press(name) }
    }

    // The question is made when first asked, and from then on hears the model itself: a list shows
    // these on every ticket, and a dialog made ahead for each would cost every row its frame.
    property PrintActionQuestion question: null
    Component {
        id: questionDialog
        PrintActionQuestion { model: actionsModel } // qmllint disable unqualified
    }
    Connections {
        target: bar.question === null ? actionsModel : null
        function onQuestionAsked(action, title, message, confirmLabel, icon, risky) {
            bar.question = questionDialog.createObject(bar) as PrintActionQuestion
            bar.question.ask(action, title, message, confirmLabel, icon, risky)
        }
    }
}
