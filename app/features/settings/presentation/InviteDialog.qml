import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// The invite form: the person's name, e-mail and role; closes with the new invite's code.
AppFormDialog {
    id: dialog
    property InviteDialogModel invite: null

    title: dialog.invite ? dialog.invite.texts.inviteEmployee : ""
    message: dialog.invite ? dialog.invite.texts.inviteMessage : ""
    frameWidth: 480
    submitLabel: dialog.invite ? dialog.invite.texts.generateInvite : ""
    busy: invite !== null && invite.busy
    submitHandler: function() { if (dialog.invite) dialog.invite.submit(dialog.result, nameInput.text, emailInput.text) }
    onOpened: nameInput.forceActiveFocus()

    Column {
        width: parent ? parent.width : 0
        spacing: 16

        AppField {
            id: nameField
            width: parent.width
            label: dialog.invite ? dialog.invite.texts.fullName : ""
            required: true
            error: dialog.invite ? dialog.invite.nameError(nameInput.text) : ""
            AppTextField {
                id: nameInput
                objectName: "inviteNameInput"
                width: parent.width
                maximumLength: FieldLengths.personName
                hasError: nameField.shownError.length > 0
            }
        }
        AppField {
            id: emailField
            width: parent.width
            label: dialog.invite ? dialog.invite.texts.emailAddress : ""
            required: true
            error: dialog.invite ? dialog.invite.emailError(emailInput.text) : ""
            AppTextField {
                id: emailInput
                objectName: "inviteEmailInput"
                width: parent.width
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                hasError: emailField.shownError.length > 0
            }
        }
        AppField {
            width: parent.width
            label: dialog.invite ? dialog.invite.texts.role : ""
            required: true
            AppComboBox {
                objectName: "inviteRolePicker"
                width: parent.width
                enabled: dialog.invite !== null && !dialog.invite.busy
                model: dialog.invite ? dialog.invite.roleNames : []
                currentIndex: dialog.invite ? dialog.invite.selected : -1
                font.family: AppTheme.fontFamily
                onActivated: function(index) { if (dialog.invite) dialog.invite.selected = index }
            }
        }
    }
}
