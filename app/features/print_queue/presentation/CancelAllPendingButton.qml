import QtQuick
import Quorvel.Orders
import Quorvel.PrintQueue

// "Cancel All Pending", at the end side: cancels every ticket still waiting to print, after its
// question. Compact in panels, regular on pages.
Item {
    id: holder
    property bool compact: false

    implicitWidth: 220
    implicitHeight: row.height

    PrintActionsModel { id: actionsModel }

    PrintActionRow {
        id: row
        width: holder.width
        alignEnd: true
        compact: holder.compact
        actions: actionsModel.cancelAllActions
        onActionPressed: actionsModel.pressCancelAll()
    }

    PrintActionQuestion { model: actionsModel }
}
