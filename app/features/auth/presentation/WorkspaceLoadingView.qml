import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// The workspace's wait: a quiet spinner, or a panel once a problem is known or loading stalls.
Rectangle {
    id: root
    property alias message: model.message
    property alias problem: model.problem
    property alias errorText: model.errorText
    property alias problemTitle: model.problemTitle
    property alias stallMessage: model.stallMessage
    property alias ownerRetries: model.ownerRetries
    readonly property WorkspaceLoadingModel loading: model
    signal retryRequested()

    color: AppTheme.pageBackground

    WorkspaceLoadingModel {
        id: model
        view: root
        onRetryRequested: root.retryRequested()
    }

    AppLoadingPanel {
        anchors.centerIn: parent
        visible: !model.panel
        message: model.message
    }

    Column {
        objectName: "loadingProblemPanel"
        anchors.centerIn: parent
        width: Math.min(380, root.width - 48)
        spacing: 12
        visible: model.panel

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: model.icon
            size: 48
            color: AppTheme.muted
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: model.title
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: model.explanation
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        SupportContact {
            width: parent.width
            centred: true
        }
        AppActionBar {
            width: parent.width
            size: AppActionBarModel.Finishing
            actions: model.signOut ? (model.offersTryAgain ? [model.signOut, tryAgainAction] : [model.signOut])
                                   : (model.offersTryAgain ? [tryAgainAction] : [])
        }
    }

    AppAction {
        id: tryAgainAction
        label: KitTexts.tryAgain
        kind: AppAction.Main
        icon: "refresh"
        handler: function() { model.tryAgain() }
    }
}
