import QtQuick
import Quorvel.Kit
import Quorvel

// The Notifications panel: every alert with the button that fixes it, live while it is open.
AppNoticeDialog {
    id: panel
    property AppShellModel shell: null

    title: ShellTexts.notifications
    buttonLabel: ShellTexts.close
    frameWidth: 420

    Column {
        width: parent ? parent.width : 380
        spacing: 8

        StatusRow {
            width: parent.width
            visible: panel.shell === null || panel.shell.alerts.count === 0
            icon: "check_circle"
            color: "#15803D"
            title: ShellTexts.nothingNeedsAttention
        }
        Repeater {
            model: panel.shell ? panel.shell.alerts : null
            delegate: StatusRow {
                id: alertRow
                required property string alertId
                required property color colour
                required property string detail
                required property string buttonLabel
                required icon
                required title
                width: parent.width
                color: colour
                subtitle: detail
                actionLabel: buttonLabel
                action: buttonLabel.length > 0 ? function() {
                    if (panel.shell.alertAction(alertRow.alertId)) panel.finish()
                } : null
            }
        }
    }
}
