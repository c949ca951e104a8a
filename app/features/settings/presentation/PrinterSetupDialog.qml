import QtQuick
import Quorvel.Kit
import Quorvel.Settings

// "Manage Printers": the printer settings panel in a dialog that a tap outside closes.
AppNoticeDialog {
    id: dialog
    frameWidth: 720
    closeOnTapOutside: true

    PrinterSetupPanel {
        objectName: "printerSetupPanel"
        width: parent ? parent.width : 0
    }
}
