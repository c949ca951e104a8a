import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel

// The workspace header: menu button, title, connection, (wide) battery and clock, the bell.
Rectangle {
    id: header
    property AppShellModel shell: null
    property bool narrow: false
    signal menuPressed()
    signal bellPressed()

    height: 76
    color: "white"

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.outline }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        ToolButton {
            objectName: "menuButton"
            implicitWidth: 44
            implicitHeight: 44
            ToolTip.visible: hovered
            ToolTip.text: ShellTexts.openNavigationMenu
            background: Item {}
            contentItem: AppIcon { name: "navigation_menu"; size: 24; color: AppTheme.ink }
            onClicked: header.menuPressed()
        }
        Text {
            objectName: "headerTitle"
            Layout.fillWidth: true
            text: header.shell ? header.shell.title : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
        }
        AppIcon {
            objectName: "connectionIcon"
            name: header.shell && header.shell.offline ? "wifi_off" : "wifi"
            size: 22
            color: header.shell && header.shell.offline ? "#DC2626" : AppTheme.muted
        }
        // Built only on a wide window, so its timer and the battery stream run only there.
        Loader {
            objectName: "headerBatteryHost"
            active: !header.narrow
            visible: active && item !== null && (item as HeaderBatteryModel).shown
            sourceComponent: HeaderBatteryModel {
                id: battery
                objectName: "headerBattery"
                implicitWidth: batteryRow.implicitWidth
                implicitHeight: batteryRow.implicitHeight
                Row {
                    id: batteryRow
                    spacing: 2
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: battery.icon
                        size: 22
                        color: battery.colour
                    }
                    Text {
                        objectName: "headerBatteryText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: battery.text
                        color: battery.colour
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
        Text {
            objectName: "headerClock"
            visible: !header.narrow
            text: header.shell ? header.shell.clockText : ""
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        AlertsBell {
            shell: header.shell
            onOpened: header.bellPressed()
        }
    }
}
