import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// A 48 px icon button of the menu's editors, plain or risky, with a tooltip.
Rectangle {
    id: button
    property string iconName: ""
    property string tooltip: ""
    property bool risky: false
    signal clicked()

    implicitWidth: 48
    implicitHeight: 48
    radius: 12
    color: hover.hovered ? (risky ? AppTheme.dangerIconSurface : AppTheme.actionIconSurface) : "transparent"
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    AppIcon {
        anchors.centerIn: parent
        name: button.iconName
        size: 20
        color: button.risky ? AppTheme.risky : AppTheme.actionIcon
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: button.clicked() }
    ToolTip.visible: hover.hovered && tooltip.length > 0
    ToolTip.text: tooltip
}
