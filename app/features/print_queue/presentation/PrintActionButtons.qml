import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// A ticket's print actions as the view model gives them (name, label, icon, risky): a row of
// icon buttons for list rows, or of compact buttons for cards, at the start or the end.
Item {
    id: bar
    property var actions: []
    property bool busy: false
    property bool icons: false
    property bool alignEnd: false
    // Extra space around the buttons, when the caller wants it.
    property real padding: 0

    signal actionPressed(string name)

    implicitWidth: 200
    implicitHeight: actions.length > 0 ? row.height + 2 * padding : 0
    visible: actions.length > 0

    Flow {
        id: row
        x: bar.padding
        y: bar.padding
        width: bar.width - 2 * bar.padding
        spacing: 8
        layoutDirection: bar.alignEnd ? Qt.RightToLeft : Qt.LeftToRight
        Repeater {
            model: bar.actions
            delegate: Button {
                id: button
                required property var modelData
                enabled: !bar.busy
                implicitHeight: bar.icons ? 40 : 34
                implicitWidth: bar.icons ? 40 : contentItem.implicitWidth + 24
                hoverEnabled: true
                ToolTip.visible: bar.icons && hovered
                ToolTip.text: modelData.label
                Accessible.name: modelData.label
                onClicked: bar.actionPressed(modelData.name)
                background: Rectangle {
                    radius: 10
                    color: button.down ? AppTheme.outline : "transparent"
                    border.width: bar.icons ? 0 : 1
                    border.color: button.modelData.risky ? AppTheme.risky : AppTheme.outline
                }
                contentItem: Row {
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: button.modelData.icon
                        size: 18
                        color: !button.enabled ? AppTheme.muted : (button.modelData.risky ? AppTheme.risky : AppTheme.teal)
                    }
                    Text {
                        visible: !bar.icons
                        anchors.verticalCenter: parent.verticalCenter
                        text: button.modelData.label
                        font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                        color: !button.enabled ? AppTheme.muted : (button.modelData.risky ? AppTheme.risky : AppTheme.teal)
                    }
                }
            }
        }
    }
}
