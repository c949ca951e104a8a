import QtQuick
import Quorvel.Kit
import Quorvel.MenuImport

// Reading the pages: no buttons, and busy so neither the back key nor a tap closes it.
AppNoticeDialog {
    id: progress
    property string progressText: MenuImportTexts.preparing
    title: MenuImportTexts.importingMenuTitle
    frameWidth: 420
    busy: true
    actions: []

    Column {
        width: parent ? parent.width : 0
        spacing: 0
        AppSpinner { anchors.horizontalCenter: parent.horizontalCenter; size: 32 }
        Item { width: 1; height: 20 }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 14
            height: 28
            width: pill.implicitWidth + 24
            color: AppTheme.tintOf(AppTheme.teal)
            Row {
                id: pill
                anchors.centerIn: parent
                spacing: 6
                AppIcon { name: "sparkle"; size: 14; color: AppTheme.teal }
                Text {
                    text: MenuImportTexts.aiImportRunning
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.teal
                }
            }
        }
        Item { width: 1; height: 14 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: progress.progressText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.muted
        }
    }
}
