import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// Instead of the workspace while the person must accept the current terms or privacy notice.
DayGateCard {
    id: screen
    property alias router: terms.router

    icon: "document"
    title: terms.title
    message: terms.message

    TermsUpdateModel {
        id: terms
        view: screen
    }
    AppForm {
        id: form
        width: parent.width
        height: formColumn.implicitHeight

        Column {
            id: formColumn
            width: parent.width
            spacing: 14
            LegalAcceptanceCheckbox {
                width: parent.width
                value: terms.ticked
                boxEnabled: !terms.busy
                sentence: terms.sentence
                router: terms.router
                onChangedTo: function(value) { terms.ticked = value }
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Finishing
                busy: terms.busy
                actions: [
                    AppAction {
                        objectName: "termsSignOut"
                        label: terms.texts.signOut
                        icon: "logout"
                        handler: terms.busy ? null : function() { terms.signOut() }
                    },
                    AppAction {
                        objectName: "termsRead"
                        label: terms.readingLabel
                        icon: "document"
                        handler: terms.busy ? null : function() { terms.openLegal() }
                    },
                    AppAction {
                        objectName: "termsAccept"
                        label: terms.texts.acceptAndContinue
                        kind: AppAction.Main
                        icon: "check"
                        handler: terms.busy ? null : function() { if (form.attempt()) terms.accept() }
                    }
                ]
            }
        }
    }
}
