import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// "/login": sign in with e-mail and password, or send a password-reset link.
Rectangle {
    id: screen
    property alias router: login.router

    color: AppTheme.pageBackground

    LoginViewModel {
        id: login
        view: screen
    }

    AppLoadingOverlay {
        anchors.fill: parent
        busy: login.busy
        message: login.busyMessage

        AuthSplitLayout {
            anchors.fill: parent
            header: AuthBrandHeader { subtitle: login.subtitle }
            card: AuthCard {
                AppForm {
                    id: form
                    width: parent.width
                    height: fields.implicitHeight
                    implicitHeight: fields.implicitHeight

                    Column {
                        id: fields
                        width: parent.width
                        spacing: 16

                        Text {
                            visible: login.resetting
                            width: parent.width
                            text: login.resetTitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.ink
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 20
                            font.weight: Font.Bold
                        }
                        Text {
                            visible: login.resetting
                            width: parent.width
                            text: login.resetHelp
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                        AppField {
                            id: emailField
                            width: parent.width
                            label: "Email"
                            required: true
                            error: login.emailError
                            IconInput {
                                objectName: "emailInput"
                                width: parent.width
                                iconName: "mail"
                                text: login.email
                                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                hasError: emailField.shownError.length > 0
                                onTextEdited: login.email = text
                            }
                        }
                        AppField {
                            id: passwordField
                            visible: !login.resetting
                            width: parent.width
                            label: "Password"
                            required: true
                            error: login.passwordError
                            PasswordInput {
                                objectName: "passwordInput"
                                width: parent.width
                                text: login.password
                                hidden: login.passwordHidden
                                toggleIcon: login.passwordToggleIcon
                                hasError: passwordField.shownError.length > 0
                                onTextEdited: login.password = text
                                onToggled: login.togglePasswordHidden()
                                onAccepted: if (form.attempt()) login.submit()
                            }
                        }
                        AppActionBar {
                            width: parent.width
                            busy: login.busy
                            actions: [
                                AppAction {
                                    objectName: "loginMainAction"
                                    label: login.mainLabel
                                    kind: AppAction.Main
                                    handler: login.busy ? null : function() { if (form.attempt()) login.submit() }
                                }
                            ]
                        }
                        AppLink {
                            objectName: "modeLink"
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: login.modeLinkLabel
                            handler: login.busy ? null : function() { login.flipMode() }
                        }
                        Row {
                            visible: !login.resetting
                            anchors.horizontalCenter: parent.horizontalCenter
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Don't have an account? "
                                color: AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                            }
                            AppLink {
                                objectName: "registerLink"
                                label: "Register"
                                handler: function() { login.goRegister() }
                            }
                        }
                        AppLink {
                            visible: !login.resetting
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: "Join with an Invite"
                            iconName: "group_add"
                            handler: function() { login.goJoin() }
                        }
                        LegalFooterLink {
                            anchors.horizontalCenter: parent.horizontalCenter
                            router: login.router
                        }
                    }
                }
            }
        }
    }
}
