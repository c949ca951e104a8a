import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// A list of this device's installed printers with one to pick: "Choose Printer" for the printer
// form and the print dialog of a full-page print. Closes with the picked row's index.
AppDialogFrame {
    id: dialog
    property string submitLabel: ""
    property string cancelLabel: ""
    property string emptyNote: ""
    property var printers: []
    property int picked: printers.length > 0 ? 0 : -1

    frameWidth: 460
    scrollable: true
    actions: [cancelAction, pickAction]
    note: printers.length === 0 ? dialog.emptyNote : ""

    AppAction {
        id: cancelAction
        objectName: "installedPrinterCancel"
        label: dialog.cancelLabel
        kind: AppAction.Dismiss
        handler: function() { dialog.finish() }
    }
    AppAction {
        id: pickAction
        objectName: "installedPrinterPick"
        label: dialog.submitLabel
        kind: AppAction.Main
        handler: dialog.picked >= 0 ? function() { dialog.finish(dialog.picked) } : null
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 6
        Repeater {
            model: dialog.printers
            delegate: ChoiceTile {
                required property var modelData
                required property int index
                width: parent.width
                label: modelData.name
                icon: "print"
                selected: dialog.picked === index // qmllint disable unqualified
                onTapped: dialog.picked = index // qmllint disable unqualified
            }
        }
    }
}
