import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Orders

// One paid bill of the shown day, with its reprint (a progress arc while it prints).
Rectangle {
    id: row
    property string title: ""
    property string summary: ""
    property string amount: ""
    property bool busy: false
    property bool showReprint: false
    property string reprintTooltip: ""

    signal reprintPressed()

    implicitHeight: line.implicitHeight + 24
    radius: 14
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    RowLayout {
        id: line
        x: 14; y: 12
        width: row.width - 28
        spacing: 12
        AppIcon { name: "receipt"; size: 22; color: AppTheme.teal }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                Layout.fillWidth: true
                text: row.summary
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                color: AppTheme.muted
            }
        }
        Text {
            text: row.amount
            font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
            color: AppTheme.ink
        }
        Item {
            visible: row.showReprint
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Button {
                objectName: "reprintBill"
                anchors.fill: parent
                visible: !row.busy
                flat: true
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: row.reprintTooltip
                Accessible.name: row.reprintTooltip
                onClicked: row.reprintPressed()
                contentItem: AppIcon {
                    name: "print"; size: 20; color: AppTheme.teal
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
            }
            AppSpinner {
                anchors.centerIn: parent
                visible: row.busy
                size: 22
            }
        }
    }
}
