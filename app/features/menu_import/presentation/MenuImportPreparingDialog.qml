import QtQuick
import Quorvel.Kit
import Quorvel.MenuImport

// Shown for the whole menu write; only the import closes it.
AppDialogFrame {
    title: ""
    frameWidth: 360
    blockBack: true
    AppLoadingPanel {
        width: parent ? parent.width : 0
        message: MenuImportTexts.uploadingMenu
    }
}
