import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// The registration's last check: the details as they will be sent, then "Confirm and Create".
Column {
    id: step
    property RegisterViewModel model: null
    spacing: 16

    Row {
        width: parent.width
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checklist"
            size: 26
            color: AppTheme.teal
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36
            text: step.model.texts.confirmDetailsTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
    }
    Text {
        width: parent.width
        text: step.model.texts.confirmDetailsHelp
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }
    Repeater {
        model: step.model.reviewRows
        delegate: Row {
            id: reviewRow
            required property string icon
            required property string label
            required property string value
            width: step.width // qmllint disable unqualified
            spacing: 12
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: reviewRow.icon
                size: 20
                color: AppTheme.muted
            }
            Column {
                width: parent.width - 32
                Text {
                    text: reviewRow.label
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    width: parent.width
                    text: reviewRow.value
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        alignment: Qt.AlignHCenter
        busy: step.model.busy
        actions: [
            AppAction {
                objectName: "editDetailsAction"
                label: step.model.texts.editDetails
                icon: "edit"
                handler: step.model.busy ? null : function() { step.model.editDetails() }
            },
            AppAction {
                objectName: "confirmCreateAction"
                label: step.model.texts.confirmAndCreate
                kind: AppAction.Main
                icon: "check"
                handler: step.model.busy ? null : function() { step.model.confirmAndCreate() }
            }
        ]
    }
}
