import QtQuick
import Quorvel.Kit

// Asks for one line of text. Submitting validates first and runs the submit once at a time;
// the submit closes the dialog itself, or leaves it open after saying why.
AppFormDialog {
    id: dialog
    property TextPromptModel prompt: null
    property string fieldLabel: ""
    property string emptyText: ""
    property string hintText: ""
    property string initialText: ""
    property int maxLength: 32767
    property int limit: 0
    property string tooLongText: ""
    property bool capitalizeWords: false
    readonly property alias textField: input

    frameWidth: 420
    busy: prompt !== null && prompt.busy
    extraActions: prompt !== null && prompt.riskyAction !== null ? [prompt.riskyAction] : []
    submitHandler: function() { if (dialog.prompt) dialog.prompt.submit(dialog.result, input.text) }
    onOpened: input.forceActiveFocus()

    AppField {
        id: field
        width: parent ? parent.width : 0
        label: dialog.fieldLabel
        required: true
        error: KitRules.promptError(input.text, dialog.emptyText, dialog.limit, dialog.tooLongText)
        AppTextField {
            id: input
            objectName: "textPromptInput"
            width: parent.width
            text: dialog.initialText
            placeholderText: dialog.hintText
            maximumLength: dialog.maxLength
            inputMethodHints: dialog.capitalizeWords ? Qt.ImhNone : Qt.ImhNoAutoUppercase
            hasError: field.shownError.length > 0
            onAccepted: dialog.pressAction(dialog.submitAction)
        }
    }
}
