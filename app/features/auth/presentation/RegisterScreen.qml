import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Auth

// "/register": a new owner's details and the restaurant's place, then a review step that
// creates the restaurant and the owner's login together.
Rectangle {
    id: screen
    property alias router: registration.router

    color: AppTheme.pageBackground

    RegisterViewModel {
        id: registration
        view: screen
    }

    AppLoadingOverlay {
        anchors.fill: parent
        busy: registration.busy
        message: registration.busyMessage

        AuthSplitLayout {
            anchors.fill: parent
            header: AuthBrandHeader { subtitle: registration.subtitle; texts: registration.texts } // qmllint disable unqualified
            card: Column {
                spacing: 16
                AuthCard {
                    width: parent.width
                    Item {
                        width: parent.width
                        height: registration.review ? reviewStep.implicitHeight : formStep.implicitHeight // qmllint disable unqualified

                        RegisterFormStep {
                            id: formStep
                            width: parent.width
                            model: registration // qmllint disable unqualified
                            router: screen.router // qmllint disable unqualified
                            opacity: registration.review ? 0 : 1 // qmllint disable unqualified
                            visible: opacity > 0
                            Behavior on opacity { NumberAnimation { duration: 220; easing.type: registration.review ? Easing.InQuad : Easing.OutQuad } } // qmllint disable unqualified
                        }
                        RegisterReviewStep {
                            id: reviewStep
                            width: parent.width
                            model: registration // qmllint disable unqualified
                            opacity: registration.review ? 1 : 0 // qmllint disable unqualified
                            visible: opacity > 0
                            Behavior on opacity { NumberAnimation { duration: 220; easing.type: registration.review ? Easing.OutQuad : Easing.InQuad } } // qmllint disable unqualified
                        }
                    }
                }
                SupportContact {
                    objectName: "registerSupport"
                    width: parent.width
                    visible: registration.supportShown // qmllint disable unqualified
                    centred: true
                }
            }
        }
    }
}
