import QtQuick
import Quorvel

// "Manage Printers": the printer settings panel in a dialog that a tap outside closes.
AppNoticeDialog {
    id: dialog
    title: "Printer Setup"
    frameWidth: 720
    buttonLabel: "Close"
    closeOnTapOutside: true

    // Until the printer settings panel is placed here.
    Text {
        width: parent ? parent.width : 0
        text: "Printer setup isn't available on this till yet."
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily; font.pixelSize: 14
        color: AppTheme.muted
    }
}
