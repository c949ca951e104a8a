import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Legal
import Quorvel.Auth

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
            header: AuthBrandHeader { subtitle: login.subtitle; texts: login.texts } // qmllint disable unqualified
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
                            visible: login.resetting // qmllint disable unqualified
                            width: parent.width
                            text: login.resetTitle // qmllint disable unqualified
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.ink
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 20
                            font.weight: Font.Bold
                        }
                        Text {
                            visible: login.resetting // qmllint disable unqualified
                            width: parent.width
                            text: login.resetHelp // qmllint disable unqualified
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                        AppField {
                            id: emailField
                            width: parent.width
                            label: login.texts.email // qmllint disable unqualified
                            required: true
                            error: login.emailError // qmllint disable unqualified
                            IconInput {
                                objectName: "emailInput"
                                width: parent.width
                                iconName: "mail"
                                text: login.email // qmllint disable unqualified
                                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                hasError: emailField.shownError.length > 0
                                onTextEdited: login.email = text // qmllint disable unqualified
                            }
                        }
                        AppField {
                            id: passwordField
                            visible: !login.resetting // qmllint disable unqualified
                            width: parent.width
                            label: login.texts.password // qmllint disable unqualified
                            required: true
                            error: login.passwordError // qmllint disable unqualified
                            PasswordInput {
                                objectName: "passwordInput"
                                width: parent.width
                                text: login.password // qmllint disable unqualified
                                hidden: login.passwordHidden // qmllint disable unqualified
                                toggleIcon: login.passwordToggleIcon // qmllint disable unqualified
                                hasError: passwordField.shownError.length > 0
                                onTextEdited: login.password = text // qmllint disable unqualified
                                onToggled: login.togglePasswordHidden() // qmllint disable unqualified
                                onAccepted: if (form.attempt()) login.submit() // qmllint disable unqualified
                            }
                        }
                        AppActionBar {
                            width: parent.width
                            busy: login.busy // qmllint disable unqualified
                            actions: [
                                AppAction {
                                    objectName: "loginMainAction"
                                    label: login.mainLabel // qmllint disable unqualified
                                    kind: AppAction.Main
                                    handler: login.busy ? null : function() { if (form.attempt()) login.submit() } // qmllint disable unqualified
                                }
                            ]
                        }
                        AppLink {
                            objectName: "modeLink"
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: login.modeLinkLabel // qmllint disable unqualified
                            handler: login.busy ? null : function() { login.flipMode() } // qmllint disable unqualified
                        }
                        Row {
                            visible: !login.resetting // qmllint disable unqualified
                            anchors.horizontalCenter: parent.horizontalCenter
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: login.texts.noAccountYet // qmllint disable unqualified
                                color: AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                            }
                            AppLink {
                                objectName: "registerLink"
                                label: login.texts.registerLink // qmllint disable unqualified
                                handler: function() { login.goRegister() }
                            }
                        }
                        AppLink {
                            visible: !login.resetting // qmllint disable unqualified
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: login.texts.joinWithInvite // qmllint disable unqualified
                            iconName: "group_add"
                            handler: function() { login.goJoin() }
                        }
                        LegalFooterLink {
                            anchors.horizontalCenter: parent.horizontalCenter
                            router: login.router // qmllint disable unqualified
                        }
                    }
                }
            }
        }
    }
}
