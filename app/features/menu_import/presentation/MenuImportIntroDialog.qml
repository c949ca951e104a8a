import QtQuick
import Quorvel

// The introduction to a menu import: yes starts it.
AppConfirmationDialog {
    title: "Import Menu with AI"
    message: "Create menu items, categories, prices and choices from photos or a PDF of your menu."
    icon: "sparkle"
    confirmLabel: "Start Import"
    cancelLabel: "Cancel"

    Column {
        width: parent ? parent.width : 0
        spacing: 14
        Text {
            width: parent.width
            text: "For best results, take clear photos in order, one per section (for example Mains, Sides, Drinks)."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.muted
        }
        Text {
            width: parent.width
            text: "Everything can be reviewed and edited before it's added."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            color: AppTheme.ink
        }
    }
}
