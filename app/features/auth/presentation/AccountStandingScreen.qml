import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// Instead of the workspace while the member's standing is not working: what is wrong and what
// the person can do.
DayGateCard {
    id: screen
    property int standing: 0
    property string email: ""

    icon: standingModel.icon
    title: standingModel.title
    message: standingModel.message

    AccountStandingModel {
        id: standingModel
        view: screen
        standing: screen.standing
        email: screen.email
    }
    AppSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: standingModel.showsSpinner
        size: 24
    }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: standingModel.offersConfirmation ? [screen.signOutAction, screen.resendAction, screen.confirmedAction]
                 : standingModel.offersTryAgain ? [screen.signOutAction, screen.tryAgainAction] : [screen.signOutAction]
    }

    readonly property AppAction signOutAction: AppAction {
        objectName: "standingSignOut"
        label: standingModel.texts.signOut
        icon: "logout"
        handler: standingModel.busy ? null : function() { standingModel.signOut() }
    }
    readonly property AppAction tryAgainAction: AppAction {
        objectName: "standingTryAgain"
        label: standingModel.texts.tryAgain
        kind: AppAction.Main
        icon: "refresh"
        handler: function() { standingModel.tryAgain() }
    }
    readonly property AppAction resendAction: AppAction {
        objectName: "standingResend"
        label: standingModel.texts.sendEmailAgain
        icon: "mail"
        handler: standingModel.busy ? null : function() { standingModel.resend() }
    }
    readonly property AppAction confirmedAction: AppAction {
        objectName: "standingConfirmed"
        label: standingModel.texts.confirmedIt
        kind: AppAction.Main
        icon: "check"
        busy: standingModel.busy
        handler: standingModel.busy ? null : function() { standingModel.confirm() }
    }
}
