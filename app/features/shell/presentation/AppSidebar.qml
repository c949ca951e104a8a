import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel

// The dark navigation column: brand, the permitted entries, "End of Day", and the version line
// on a large screen.
Rectangle {
    id: sidebar
    property AppShellModel shell: null
    property bool collapsed: false
    property real uiScale: 1
    signal navigated()

    color: "#0F172A"

    Column {
        id: brand
        anchors.top: parent.top
        anchors.topMargin: 20 * sidebar.uiScale
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12

        Row {
            anchors.horizontalCenter: sidebar.collapsed ? parent.horizontalCenter : undefined
            spacing: 12
            AppPanelIcon {
                width: sidebar.collapsed ? 40 : 60 * sidebar.uiScale
                height: width
                radius: width / 4
            }
            Column {
                visible: !sidebar.collapsed
                anchors.verticalCenter: parent.verticalCenter
                width: brand.width - 60 * sidebar.uiScale - 12
                Text {
                    text: ShellTexts.appName
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                }
                Text {
                    objectName: "sidebarBusinessName"
                    width: parent.width
                    text: sidebar.shell ? sidebar.shell.businessName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "#CBD5E1"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }

    ListView {
        id: entries
        anchors.top: brand.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: endOfDay.top
        anchors.margins: 12
        clip: true
        ScrollBar.vertical: AppScrollBar {}
        spacing: 4
        model: sidebar.shell ? sidebar.shell.sidebarEntries : null
        delegate: NavItemTile {
            id: entry
            required property string route
            required property string title
            required icon
            objectName: "nav" + route
            width: entries.width // qmllint disable unqualified
            label: title
            selected: sidebar.shell !== null && sidebar.shell.selectedRoute === entry.route // qmllint disable unqualified
            collapsed: sidebar.collapsed // qmllint disable unqualified
            scale: sidebar.uiScale // qmllint disable unqualified
            onTapped: { sidebar.shell.navigate(entry.route); sidebar.navigated() } // qmllint disable unqualified
        }
    }

    NavItemTile {
        id: endOfDay
        objectName: "endOfDayTile"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: version.visible ? version.top : parent.bottom
        anchors.margins: 12
        icon: "event_available"
        label: ShellTexts.endOfDay
        emphasised: true
        accent: "#11817B"
        selected: sidebar.shell ? sidebar.shell.endOfDaySelected : false
        collapsed: sidebar.collapsed
        scale: sidebar.uiScale
        onTapped: { sidebar.shell.navigate("/end-of-day"); sidebar.navigated() }
    }

    Column {
        id: version
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        visible: sidebar.uiScale > 1 && !sidebar.collapsed && sidebar.shell !== null && sidebar.shell.versionLabel.length > 0
        Rectangle { width: parent.width; height: 1; color: "#334155" }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: sidebar.shell ? sidebar.shell.versionLabel : ""
            color: "#94A3B8"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Rectangle { width: parent.width; height: 1; color: "#334155" }
    }
}
