import QtQuick
import Quorvel.Kit
import Quorvel.Compliance

// What must be right before the day is cashed out, the main action and its caption. Nothing
// while no day is open.
Rectangle {
    id: panel
    property string title: checklist.texts.closingChecklist
    property string mainLabel: "Cash Out"
    property string caption: ""
    property bool busy: false
    property AppRouter router: null
    signal mainPressed(string dayId)

    visible: checklist.hasDay
    implicitHeight: visible ? column.implicitHeight + 40 : 0
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    ClosingChecklistModel {
        id: checklist
        view: panel
        router: panel.router
        caption: panel.caption
        onMainPressed: function(dayId) { panel.mainPressed(dayId) }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: panel.width - 40
        spacing: 12

        Text {
            width: parent.width
            text: panel.title
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        AppSpinner {
            visible: checklist.statusState === 0
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Column {
            width: parent.width
            spacing: 8
            visible: checklist.statusState === 2
            Text {
                width: parent.width
                text: checklist.statusErrorTitle
                wrapMode: Text.Wrap
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.bold: true
            }
            Text {
                width: parent.width
                text: checklist.statusErrorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Compact
                alignment: Qt.AlignLeft
                actions: [ AppAction { label: checklist.texts.tryAgain; kind: AppAction.Action; icon: "refresh"; handler: function() { checklist.retryStatus() } } ]
            }
        }
        Column {
            width: parent.width
            spacing: 4
            visible: checklist.statusState === 1
            Repeater {
                model: checklist.rows
                delegate: StatusRow {
                    id: checkRow
                    required icon
                    required actionLabel
                    required property string label
                    required property string colour
                    required property bool toggles
                    required property int index
                    width: column.width // qmllint disable unqualified
                    color: colour === "green" ? AppTheme.success
                           : colour === "amber" ? AppTheme.warning : AppTheme.muted
                    title: label
                    action: actionLabel.length > 0 ? function() { checklist.rowAction(checkRow.index) } : null
                    tapHandler: toggles ? function() { checklist.toggleRow(checkRow.index) } : null
                }
            }
            AppActionBar {
                width: parent.width
                visible: checklist.editLabel.length > 0
                size: AppActionBarModel.Compact
                alignment: Qt.AlignLeft
                actions: [ AppAction { label: checklist.editLabel; kind: AppAction.Action; icon: "edit"; handler: function() { checklist.edit() } } ]
            }
            Item { width: 1; height: 8 }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Finishing
                busy: panel.busy
                actions: [
                    AppAction {
                        label: panel.mainLabel
                        kind: AppAction.Main
                        icon: "event_available"
                        handler: checklist.mainEnabled ? function() { checklist.pressMain() } : null
                    }
                ]
            }
            Text {
                width: parent.width
                text: checklist.captionText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: checklist.captionAmber ? AppTheme.warning : AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
    }
}
