import QtQuick
import Quorvel.Kit
import Quorvel.MenuImport

// The introduction to a menu import: yes starts it.
AppConfirmationDialog {
    title: MenuImportTexts.introTitle
    message: MenuImportTexts.introMessage
    icon: "sparkle"
    confirmLabel: MenuImportTexts.startImport
    cancelLabel: MenuImportTexts.cancel

    Column {
        width: parent ? parent.width : 0
        spacing: 14
        Text {
            width: parent.width
            text: MenuImportTexts.photoTips
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.muted
        }
        Text {
            width: parent.width
            text: MenuImportTexts.reviewBeforeAdding
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            color: AppTheme.ink
        }
    }
}
