import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Orders

// One order of the shown day: on one line from 680 wide, stacked when narrower. Tapping it opens
// its details; the ticket's print actions sit at its end.
Rectangle {
    id: row
    property string type: ""
    property color typeColor: AppTheme.teal
    property string title: ""
    property string customer: ""
    property string summary: ""
    property string amount: ""
    property string badge: ""
    property color badgeColor: AppTheme.success
    property var order
    property bool showPrint: false
    property string olderDayLabel: ""
    readonly property bool wide: width >= 680

    signal tapped()

    implicitHeight: line.implicitHeight + 24
    radius: 14
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    MouseArea {
        anchors.fill: parent
        onClicked: row.tapped()
    }

    // Only the layout in use is made: the day's list makes a row for each order scrolled to.
    Loader {
        id: line
        x: 14; y: 12
        width: row.width - 28
        sourceComponent: row.wide ? wideLine : stacked
    }

   
    Component {
        id: wideLine
        RowLayout {
            spacing: 14
            Text {
                text: row.type // qmllint disable unqualified
                font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                color: row.typeColor // qmllint disable unqualified
                Layout.preferredWidth: 64
            }
            ColumnLayout {
                Layout.fillWidth: false
                Layout.preferredWidth: 200
                spacing: 2
                Text {
                    text: row.title // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
                    color: AppTheme.ink
                    Layout.fillWidth: true
                }
                Text {
                    visible: row.customer.length > 0 // qmllint disable unqualified
                    text: row.customer // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                    Layout.fillWidth: true
                }
            }
            Text {
                text: row.summary // qmllint disable unqualified
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                color: AppTheme.muted
                Layout.fillWidth: true
            }
            Text {
                text: row.amount // qmllint disable unqualified
                font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Rectangle {
                objectName: "historyBadge"
                visible: row.badge.length > 0 // qmllint disable unqualified
                implicitWidth: badgeLabel.implicitWidth + 18
                implicitHeight: 24
                radius: 12
                color: Qt.rgba(row.badgeColor.r, row.badgeColor.g, row.badgeColor.b, 0.12) // qmllint disable unqualified
                Text {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: row.badge // qmllint disable unqualified
                    font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                    color: row.badgeColor // qmllint disable unqualified
                }
            }
            // One column for every row, as wide as the most print actions a ticket has (three), so
            // the badges line up whether or not a row has any.
            Loader {
                active: row.showPrint // qmllint disable unqualified
                visible: active
                Layout.preferredWidth: active ? 3 * 48 : 0
                Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
                sourceComponent: PrintActionButtons {
                    order: row.order // qmllint disable unqualified
                    olderDayLabel: row.olderDayLabel // qmllint disable unqualified
                    icons: true
                    alignEnd: true
                }
            }
        }
    }

    Component {
        id: stacked
        ColumnLayout {
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    text: row.type // qmllint disable unqualified
                    font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                    color: row.typeColor // qmllint disable unqualified
                }
                Text {
                    text: row.title // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
                    color: AppTheme.ink
                    Layout.fillWidth: true
                }
                Rectangle {
                    objectName: "historyBadge"
                    visible: row.badge.length > 0 // qmllint disable unqualified
                    implicitWidth: stackedBadgeLabel.implicitWidth + 18
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(row.badgeColor.r, row.badgeColor.g, row.badgeColor.b, 0.12) // qmllint disable unqualified
                    Text {
                        id: stackedBadgeLabel
                        anchors.centerIn: parent
                        text: row.badge // qmllint disable unqualified
                        font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                        color: row.badgeColor // qmllint disable unqualified
                    }
                }
            }
            Text {
                visible: row.customer.length > 0 // qmllint disable unqualified
                text: row.customer // qmllint disable unqualified
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                color: AppTheme.muted
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    text: row.summary // qmllint disable unqualified
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                    Layout.fillWidth: true
                }
                Text {
                    text: row.amount // qmllint disable unqualified
                    font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
                    color: AppTheme.ink
                }
            }
            Loader {
                active: row.showPrint // qmllint disable unqualified
                visible: active && item !== null && (item as PrintActionButtons).model.actions.count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
                sourceComponent: PrintActionButtons {
                    order: row.order // qmllint disable unqualified
                    olderDayLabel: row.olderDayLabel // qmllint disable unqualified
                    icons: true
                    alignEnd: true
                }
            }
        }
    }
}
