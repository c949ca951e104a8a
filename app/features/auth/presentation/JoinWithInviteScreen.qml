import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Auth

// "/join": the restaurant's join code and a personal invite code, then the person's name,
// password and privacy tick.
Rectangle {
    id: screen
    property alias router: joining.router

    color: AppTheme.pageBackground

    JoinWithInviteModel {
        id: joining
        view: screen
    }

    AppScrollArea {
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 64

        Column {
            id: page
            x: Math.max(16, (parent.width - width) / 2)
            y: 32
            width: Math.min(460, screen.width - 32)
            spacing: 16

            AppLink {
                objectName: "backToSignIn"
                label: joining.texts.backToSignIn
                iconName: "arrow_back"
                handler: function() { joining.backToSignIn() }
            }
            Text {
                width: parent.width
                text: joining.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 26
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                text: joining.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            AuthCard {
                width: parent.width
                Loader {
                    width: parent.width
                    sourceComponent: joining.step === 0 ? codesStep : passwordStep
                }
            }
        }
    }

    Component {
        id: codesStep
        AppForm {
            id: codesForm
            width: parent ? parent.width : 0
            implicitHeight: codes.implicitHeight
            height: implicitHeight
            Column {
                id: codes
                width: parent.width
                spacing: 16
                AppField {
                    id: businessField
                    width: parent.width
                    label: joining.texts.businessCode // qmllint disable unqualified
                    required: true
                    error: joining.businessCodeError // qmllint disable unqualified
                    IconInput {
                        objectName: "businessCodeInput"
                        width: parent.width
                        iconName: "storefront"
                        placeholderText: joining.businessCodeHint // qmllint disable unqualified
                        text: joining.businessCode // qmllint disable unqualified
                        inputMethodHints: Qt.ImhUppercaseOnly
                        hasError: businessField.shownError.length > 0
                        onTextEdited: joining.businessCode = text // qmllint disable unqualified
                    }
                }
                AppField {
                    id: inviteField
                    width: parent.width
                    label: joining.texts.inviteCode // qmllint disable unqualified
                    required: true
                    error: joining.inviteCodeError // qmllint disable unqualified
                    IconInput {
                        objectName: "inviteCodeInput"
                        width: parent.width
                        iconName: "key"
                        placeholderText: joining.inviteCodeHint // qmllint disable unqualified
                        text: joining.inviteCode // qmllint disable unqualified
                        inputMethodHints: Qt.ImhUppercaseOnly
                        hasError: inviteField.shownError.length > 0
                        onTextEdited: joining.inviteCode = text // qmllint disable unqualified
                        onAccepted: if (codesForm.attempt()) joining.submitCodes() // qmllint disable unqualified
                    }
                }
                Text {
                    objectName: "joinError"
                    visible: joining.error.length > 0 // qmllint disable unqualified
                    width: parent.width
                    text: joining.error // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.risky
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                AppActionBar {
                    width: parent.width
                    size: AppActionBarModel.Finishing
                    busy: joining.busy // qmllint disable unqualified
                    actions: [
                        AppAction {
                            objectName: "continueAction"
                            label: joining.texts.continueLabel // qmllint disable unqualified
                            kind: AppAction.Main
                            handler: joining.busy ? null : function() { if (codesForm.attempt()) joining.submitCodes() } // qmllint disable unqualified
                        }
                    ]
                }
            }
        }
    }

    Component {
        id: passwordStep
        AppForm {
            id: passwordForm
            width: parent ? parent.width : 0
            implicitHeight: details.implicitHeight
            height: implicitHeight
            Column {
                id: details
                width: parent.width
                spacing: 16
                Row {
                    width: parent.width
                    spacing: 10
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check_circle"
                        size: 24
                        color: AppTheme.teal
                    }
                    Text {
                        objectName: "joinBusinessName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 34
                        text: joining.businessName // qmllint disable unqualified
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 17
                        font.weight: Font.Bold
                    }
                }
                Repeater {
                    model: [{ label: joining.texts.email, value: joining.inviteEmail }, { label: joining.texts.role, value: joining.inviteRole }] // qmllint disable unqualified
                    delegate: Row {
                        id: detailRow
                        required property var modelData
                        width: details.width // qmllint disable unqualified
                        Text {
                            width: 48
                            text: detailRow.modelData.label
                            textFormat: Text.PlainText
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        Text {
                            width: parent.width - 48
                            text: detailRow.modelData.value
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppTheme.ink
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: joining.notYouText // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
                AppField {
                    id: nameField
                    width: parent.width
                    label: joining.texts.yourName // qmllint disable unqualified
                    required: true
                    error: joining.nameError // qmllint disable unqualified
                    IconInput {
                        objectName: "nameInput"
                        width: parent.width
                        iconName: "person"
                        maximumLength: FieldLengths.personName
                        text: joining.name // qmllint disable unqualified
                        inputMethodHints: Qt.ImhNoPredictiveText
                        hasError: nameField.shownError.length > 0
                        onTextEdited: joining.name = text // qmllint disable unqualified
                    }
                }
                Text {
                    width: parent.width
                    text: joining.texts.setYourPassword // qmllint disable unqualified
                    textFormat: Text.PlainText
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                AppField {
                    id: passwordField
                    width: parent.width
                    label: joining.texts.password // qmllint disable unqualified
                    required: true
                    error: joining.passwordError // qmllint disable unqualified
                    PasswordInput {
                        objectName: "passwordInput"
                        width: parent.width
                        text: joining.password // qmllint disable unqualified
                        hidden: joining.passwordHidden // qmllint disable unqualified
                        toggleIcon: joining.passwordToggleIcon // qmllint disable unqualified
                        hasError: passwordField.shownError.length > 0
                        onTextEdited: joining.password = text // qmllint disable unqualified
                        onToggled: joining.togglePasswordHidden() // qmllint disable unqualified
                    }
                }
                AppField {
                    id: confirmationField
                    width: parent.width
                    label: joining.texts.confirmPassword // qmllint disable unqualified
                    required: true
                    error: joining.confirmationError // qmllint disable unqualified
                    PasswordInput {
                        objectName: "confirmationInput"
                        width: parent.width
                        text: joining.confirmation // qmllint disable unqualified
                        hidden: joining.confirmationHidden // qmllint disable unqualified
                        toggleIcon: joining.confirmationToggleIcon // qmllint disable unqualified
                        hasError: confirmationField.shownError.length > 0
                        onTextEdited: joining.confirmation = text // qmllint disable unqualified
                        onToggled: joining.toggleConfirmationHidden() // qmllint disable unqualified
                    }
                }
                LegalAcceptanceCheckbox {
                    width: parent.width
                    value: joining.privacyTicked // qmllint disable unqualified
                    boxEnabled: !joining.busy // qmllint disable unqualified
                    sentence: joining.sentence // qmllint disable unqualified
                    router: joining.router // qmllint disable unqualified
                    onChangedTo: function(value) { joining.privacyTicked = value }
                }
                Text {
                    objectName: "joinError"
                    visible: joining.error.length > 0 // qmllint disable unqualified
                    width: parent.width
                    text: joining.error // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.risky
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                AppActionBar {
                    width: parent.width
                    size: AppActionBarModel.Finishing
                    alignment: Qt.AlignHCenter
                    busy: joining.busy // qmllint disable unqualified
                    actions: [
                        AppAction {
                            objectName: "goBackAction"
                            label: joining.texts.goBack // qmllint disable unqualified
                            kind: AppAction.Dismiss
                            handler: joining.busy ? null : function() { joining.goBack() } // qmllint disable unqualified
                        },
                        AppAction {
                            objectName: "createAccountAction"
                            label: joining.texts.createAccount // qmllint disable unqualified
                            kind: AppAction.Main
                            handler: joining.busy ? null : function() { if (passwordForm.attempt()) joining.submitRegistration() } // qmllint disable unqualified
                        }
                    ]
                }
            }
        }
    }
}
