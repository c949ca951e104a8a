import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Orders

// The table selector at the top of the summary: the draft's table (or "Step 1") as a header that
// opens a list of Takeout and the tables with their live status.
Column {
    id: selector
    property OrderingScreenModel model: null
    readonly property int headerKind: model ? model.headerKind : OrderingScreenModel.NoTableHeader
    readonly property bool open: model ? model.selectorOpen : false

    spacing: 6

    Rectangle {
        id: header
        width: selector.width
        height: 56
        radius: 14
        color: selector.headerKind === OrderingScreenModel.NoTableHeader ? "#FFF4CC"
               : selector.headerKind === OrderingScreenModel.TakeoutHeader ? "#EEF2FF" : AppTheme.surface
        border.width: selector.headerKind === OrderingScreenModel.NoTableHeader ? 2 : 1
        border.color: selector.headerKind === OrderingScreenModel.NoTableHeader ? "#B45309" : AppTheme.outline

        AppIcon {
            id: headerIcon
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: selector.headerKind === OrderingScreenModel.TakeoutHeader ? "bag" : "table"
            size: 22
            color: selector.model ? selector.model.headerColor : AppTheme.muted
        }
        Column {
            x: 46
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 46 - 40
            // Step 1: the small label above the title; a table: its name above its status.
            Text {
                visible: selector.headerKind === OrderingScreenModel.NoTableHeader
                text: selector.model ? selector.model.headerStatus : ""
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: "#B45309"
            }
            Text {
                width: parent.width
                text: selector.model ? selector.model.headerTitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                color: selector.headerKind === OrderingScreenModel.TableHeader ? AppTheme.ink
                       : (selector.model ? selector.model.headerColor : AppTheme.ink)
            }
            Text {
                visible: selector.headerKind === OrderingScreenModel.TableHeader && text.length > 0
                text: selector.model ? selector.model.headerStatus : ""
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: selector.model ? selector.model.headerColor : AppTheme.muted
            }
        }
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: selector.open ? "arrow_up" : "arrow_down"
            size: 22
            color: AppTheme.muted
        }
        TapHandler { onTapped: selector.model.toggleSelector() }
    }

    Item {
        id: drawer
        width: selector.width
        height: selector.open ? Math.min(240, listHeight) : 0
        clip: true
        visible: height > 0
        Behavior on height { NumberAnimation { duration: 180 } }
        readonly property real listHeight: choices.item ? (choices.item as ListView).contentHeight : 0

        // The list is made while open or closing, not for the closed drawer of every screen.
        Loader {
            id: choices
            anchors.fill: parent
            active: selector.open || drawer.visible
            sourceComponent: ListView {
                id: list
                boundsBehavior: Flickable.StopAtBounds
                model: selector.model ? selector.model.tableChoices : null // qmllint disable unqualified
                ScrollBar.vertical: AppScrollBar {}
                delegate: Rectangle {
                    id: row
                    required property string tableId
                    required property string name
                    required property string status
                    required property color statusColor
                    required property bool takeout
                    required property bool current
                    width: list.width // qmllint disable unqualified
                    height: 52
                    radius: 10
                    color: current ? Qt.rgba(statusColor.r, statusColor.g, statusColor.b, 0.08) : "transparent"
                    objectName: "table-choice-" + tableId
                    Rectangle {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: 10
                        color: Qt.rgba(row.statusColor.r, row.statusColor.g, row.statusColor.b, 0.14)
                        AppIcon {
                            anchors.centerIn: parent
                            name: row.takeout ? "bag" : "table"
                            size: 20
                            color: row.statusColor
                        }
                    }
                    Column {
                        x: 54
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 54 - 36
                        Text {
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: row.statusColor
                        }
                        Text {
                            visible: text.length > 0
                            text: row.status
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: row.statusColor
                            opacity: 0.85
                        }
                    }
                    AppIcon {
                        visible: row.current
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: 20
                        color: row.statusColor
                    }
                    TapHandler { onTapped: selector.model.selectTable(row.tableId) } // qmllint disable unqualified
                }
            }
        }
    }
}
