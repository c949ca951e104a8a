import QtQuick
import Quorvel

// The Notifications panel: every alert with the button that fixes it, live while it is open.
AppNoticeDialog {
    id: panel
    property AppShellModel shell: null

    title: "Notifications"
    buttonLabel: "Close"
    frameWidth: 420

    Column {
        width: parent ? parent.width : 380
        spacing: 8

        StatusRow {
            width: parent.width
            visible: panel.shell === null || panel.shell.alerts.length === 0
            icon: "check_circle"
            color: "#15803D"
            title: "Nothing needs attention."
        }
        Repeater {
            model: panel.shell ? panel.shell.alerts : []
            delegate: StatusRow {
                required property var modelData
                width: parent.width
                icon: modelData.icon
                color: modelData.colour
                title: modelData.title
                subtitle: modelData.detail
                actionLabel: modelData.buttonLabel
                action: modelData.buttonLabel.length > 0 ? function() {
                    if (panel.shell.alertAction(modelData.id)) panel.finish()
                } : null
            }
        }
    }
}
