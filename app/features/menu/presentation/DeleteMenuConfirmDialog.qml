import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// The second Delete Menu question: the restaurant's name must be typed to confirm.
AppConfirmationDialog {
    id: dialog
    property DeleteMenuConfirmModel model: null

    title: model ? model.title : ""
    message: model ? model.message : ""
    confirmLabel: model ? model.confirmLabel : ""
    icon: "warning"
    risky: true

    AppField {
        id: nameField
        width: parent ? parent.width : 0
        label: dialog.model ? dialog.model.fieldLabel : ""
        required: true
        error: dialog.model ? dialog.model.error : ""
        liveError: dialog.model ? dialog.model.liveError : ""
        AppTextField {
            objectName: "delete-menu-name"
            width: parent.width
            focus: true
            hasError: nameField.shownError.length > 0
            onTextEdited: dialog.model.typed = text
            Component.onCompleted: forceActiveFocus()
        }
    }
}
