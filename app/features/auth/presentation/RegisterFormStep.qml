import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Legal
import Quorvel.Auth

// The registration form: restaurant, place, owner, login and the acceptance tick box.
AppForm {
    id: form
    property RegisterViewModel model: null
    property AppRouter router: null

    // Back from the review step: a fresh form, no message until "Register" again.
    readonly property bool shown: !model.review

    implicitHeight: fields.implicitHeight
    height: implicitHeight
    onShownChanged: if (shown) reset()

    Column {
        id: fields
        width: form.width
        spacing: 16

        AppField {
            id: businessField
            width: parent.width
            label: form.model.texts.restaurantName
            required: true
            error: form.model.businessNameError
            IconInput {
                objectName: "businessNameInput"
                width: parent.width
                iconName: "storefront"
                maximumLength: FieldLengths.businessName
                text: form.model.businessName
                hasError: businessField.shownError.length > 0
                onTextEdited: form.model.businessName = text
            }
        }
        AppField {
            id: countryField
            width: parent.width
            label: form.model.texts.country
            required: true
            error: form.model.countryError
            AppComboBox {
                objectName: "countryPicker"
                width: parent.width
                iconName: "globe"
                model: form.model.countryNames
                currentIndex: form.model.countryIndex
                displayText: currentIndex < 0 ? "" : currentText
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                onActivated: function(index) { form.model.chooseCountry(index) }
            }
        }
        AppField {
            id: provinceField
            visible: form.model.hasProvinces
            width: parent.width
            label: form.model.provinceLabel
            required: true
            error: form.model.provinceError
            AppComboBox {
                objectName: "provincePicker"
                width: parent.width
                model: form.model.provinceNames
                currentIndex: form.model.provinceIndex
                displayText: currentIndex < 0 ? "" : currentText
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                onActivated: function(index) { form.model.chooseProvince(index) }
            }
        }
        Flow {
            objectName: "localeLine"
            visible: form.model.localeShown
            width: parent.width
            spacing: 8
            AppIcon {
                name: "info"
                size: 18
                color: AppTheme.muted
            }
            Text {
                text: form.model.currencyLine
                textFormat: Text.PlainText
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            Rectangle {
                visible: form.model.taxLine.length > 0
                width: 1
                height: 16
                color: AppTheme.outline
            }
            Text {
                visible: text.length > 0
                text: form.model.taxLine
                textFormat: Text.PlainText
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
        AppField {
            id: nameField
            width: parent.width
            label: form.model.texts.yourName
            required: true
            error: form.model.displayNameError
            IconInput {
                objectName: "displayNameInput"
                width: parent.width
                iconName: "person"
                maximumLength: FieldLengths.personName
                text: form.model.displayName
                hasError: nameField.shownError.length > 0
                onTextEdited: form.model.displayName = text
            }
        }
        AppField {
            id: emailField
            width: parent.width
            label: form.model.texts.email
            required: true
            error: form.model.emailError
            IconInput {
                objectName: "registerEmailInput"
                width: parent.width
                iconName: "mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: form.model.email
                hasError: emailField.shownError.length > 0
                onTextEdited: form.model.email = text
            }
        }
        AppField {
            id: passwordField
            width: parent.width
            label: form.model.texts.password
            required: true
            error: form.model.passwordError
            PasswordInput {
                objectName: "registerPasswordInput"
                width: parent.width
                text: form.model.password
                hidden: form.model.passwordHidden
                hasError: passwordField.shownError.length > 0
                onTextEdited: form.model.password = text
                onToggled: form.model.togglePasswordHidden()
            }
        }
        AppField {
            id: confirmationField
            width: parent.width
            label: form.model.texts.confirmPassword
            required: true
            error: form.model.confirmationError
            PasswordInput {
                objectName: "confirmationInput"
                width: parent.width
                text: form.model.confirmation
                hidden: form.model.confirmationHidden
                hasError: confirmationField.shownError.length > 0
                onTextEdited: form.model.confirmation = text
                onToggled: form.model.toggleConfirmationHidden()
            }
        }
        LegalAcceptanceCheckbox {
            width: parent.width
            value: form.model.accepted
            boxEnabled: !form.model.busy
            sentence: form.model.sentence
            router: form.router
            onChangedTo: function(value) { form.model.accepted = value }
        }
        AppActionBar {
            width: parent.width
            size: AppActionBarModel.Finishing
            busy: form.model.busy
            actions: [
                AppAction {
                    objectName: "registerAction"
                    label: form.model.texts.registerLink
                    kind: AppAction.Main
                    handler: form.model.busy ? null : function() { if (form.attempt()) form.model.reviewDetails() }
                }
            ]
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: form.model.texts.alreadyHaveAccount
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            AppLink {
                label: form.model.texts.signIn
                handler: function() { form.model.goSignIn() }
            }
        }
        LegalFooterLink {
            anchors.horizontalCenter: parent.horizontalCenter
            router: form.router
        }
    }
}
