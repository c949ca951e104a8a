import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Orders

// The buttons of a list of print actions (roles name, label, iconName, risky), laid out in a row that wraps.
Flow {
    id: row
    property RowListModel actions: null
    property bool busy: false
    property bool icons: false
    property bool alignEnd: false
    property bool compact: true

    signal actionPressed(string name)

    spacing: 8
    layoutDirection: alignEnd ? Qt.RightToLeft : Qt.LeftToRight

    Repeater {
        model: row.actions
        delegate: Button {
            id: button
            required property string name
            required property string label
            required property string iconName
            required property bool risky
            enabled: !row.busy // qmllint disable unqualified
            implicitHeight: row.icons ? 40 : (row.compact ? 34 : 42) // qmllint disable unqualified
            implicitWidth: row.icons ? 40 : contentItem.implicitWidth + 24 // qmllint disable unqualified
            hoverEnabled: true
            ToolTip.visible: row.icons && hovered // qmllint disable unqualified
            ToolTip.text: button.label
            Accessible.name: button.label
            onClicked: row.actionPressed(button.name) // qmllint disable unqualified
            background: Rectangle {
                radius: 10
                color: button.down ? AppTheme.outline : "transparent"
                border.width: row.icons ? 0 : 1 // qmllint disable unqualified
                border.color: button.risky ? AppTheme.risky : AppTheme.outline
            }
            contentItem: Row {
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: button.iconName
                    size: 18
                    color: !button.enabled ? AppTheme.muted : (button.risky ? AppTheme.risky : AppTheme.teal)
                }
                Text {
                    visible: !row.icons // qmllint disable unqualified
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.label
                    font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                    color: !button.enabled ? AppTheme.muted : (button.risky ? AppTheme.risky : AppTheme.teal)
                }
            }
        }
    }
}
