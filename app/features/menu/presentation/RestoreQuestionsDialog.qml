import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// "Before restoring": the category for the copy's dishes that have none.
AppFormDialog {
    id: dialog
    property RestoreQuestionsModel model: null

    title: MenuTexts.beforeRestoring
    message: model ? model.message : ""
    submitLabel: MenuTexts.restoreMenu
    submitHandler: function() { dialog.finish(dialog.model.answer()) }
    frameWidth: 420

    AppField {
        width: parent ? parent.width : 0
        label: MenuTexts.category
        required: true
        error: dialog.model ? dialog.model.chosenError : ""
        AppComboBox {
            objectName: "restore-file-under"
            width: parent.width
            height: 48
            model: dialog.model ? dialog.model.options : []
            currentIndex: dialog.model ? dialog.model.chosen : -1
            displayText: currentIndex < 0 ? "" : currentText
            font.family: AppTheme.fontFamily
            onActivated: function(index) { dialog.model.chosen = index }
        }
    }
    AppField {
        id: newNameField
        visible: dialog.model !== null && dialog.model.asksNewName
        width: parent ? parent.width : 0
        label: MenuTexts.newCategoryName
        required: true
        error: dialog.model ? dialog.model.newNameError : ""
        AppTextField {
            objectName: "restore-new-category"
            maximumLength: FieldLengths.categoryName
            width: parent.width
            hasError: newNameField.shownError.length > 0
            onTextEdited: dialog.model.newName = text
        }
    }
}
