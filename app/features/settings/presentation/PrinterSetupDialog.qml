import QtQuick
import Quorvel

// "Manage Printers": the printer settings panel in a dialog that a tap outside closes.
AppNoticeDialog {
    id: dialog
    title: "Printer Setup"
    frameWidth: 720
    buttonLabel: "Close"
    closeOnTapOutside: true

    PrinterSetupPanel {
        objectName: "printerSetupPanel"
        width: parent ? parent.width : 0
    }
}
