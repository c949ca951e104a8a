import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// A 38 px outlined step button in the neutral look; disabled without a handler.
Button {
    id: button
    property var handler: null

    enabled: typeof handler === "function"
    implicitHeight: 38
    implicitWidth: Math.max(48, contentItem.implicitWidth + 24)
    onClicked: { const run = button.handler; run() }
    font.family: AppTheme.fontFamily
    font.pixelSize: 18
    font.weight: Font.DemiBold
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.enabled ? AppTheme.ink : AppTheme.muted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 14
        color: button.down ? AppTheme.lightPanel : AppTheme.surface
        border.width: 1
        border.color: button.enabled ? AppTheme.neutralBorder : AppTheme.outline
    }
}
