import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Auth

// The acceptance tick box: its sentence's linked words open "About & legal"; inside a form it
// is a field whose message is "Tick the box to continue." while unticked.
AppField {
    id: field
    property bool value: false
    property bool boxEnabled: true
    property string sentence: ""
    property AppRouter router: null
    signal changedTo(bool value)

    label: ""
    error: value ? "" : "Tick the box to continue."

    Row {
        width: field.width
        spacing: 10
        CheckBox {
            id: box
            objectName: "acceptanceBox"
            width: 48
            height: 48
            checked: field.value
            enabled: field.boxEnabled
            onToggled: field.changedTo(checked)
            indicator: Rectangle {
                x: 12
                y: 12
                width: 24
                height: 24
                radius: 6
                color: box.checked ? AppTheme.teal : AppTheme.surface
                opacity: box.enabled ? 1 : 0.5
                border.width: 2
                border.color: field.shownError.length > 0 ? AppTheme.risky : (box.checked ? AppTheme.teal : AppTheme.outline)
                AppIcon {
                    anchors.centerIn: parent
                    visible: box.checked
                    name: "check"
                    size: 18
                    color: "white"
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - box.width - parent.spacing
            text: field.sentence
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            linkColor: AppTheme.teal
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            onLinkActivated: function(link) { field.router.pushPage(link) }
            HoverHandler {
                cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }
}
