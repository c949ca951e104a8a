import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// An icon-only action button; its label is the tooltip.
Button {
    id: button
    required property AppAction appAction
    required property AppActionBarModel barModel
    property Item bar: null
    readonly property bool isActionButton: true
    readonly property bool risky: appAction !== null && appAction.kind === AppAction.Risky

    enabled: appAction !== null && appAction.hasHandler && !barModel.locked
    implicitWidth: 42
    implicitHeight: 42
    padding: 10
    hoverEnabled: true

    ToolTip.visible: hovered && appAction !== null && appAction.label.length > 0
    ToolTip.text: appAction ? appAction.label : ""
    Accessible.name: appAction ? appAction.label : ""

    onClicked: barModel.press(appAction, bar ? bar : button)

    contentItem: AppIcon {
        name: button.appAction ? button.appAction.icon : ""
        size: 20
        color: !button.enabled ? AppTheme.muted : (button.risky ? AppTheme.risky : AppTheme.actionIcon)
    }
    background: Rectangle {
        radius: 16
        color: !button.enabled ? AppTheme.lightPanel
                               : (button.risky ? AppTheme.dangerIconSurface : AppTheme.actionIconSurface)
        border.width: button.risky ? 1 : 0
        border.color: button.enabled ? AppTheme.riskyBorder : AppTheme.outline
    }
}
