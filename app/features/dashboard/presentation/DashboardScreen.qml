import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Shifts
import Quorvel.Dashboard

// The day at a glance: four figures, the newest orders and the open tables. It only shows.
Rectangle {
    id: screen
    color: AppTheme.pageBackground

    DashboardModel {
        id: model
        view: screen
    }

    NoBusinessDayStrip {
        id: strip
        objectName: "noBusinessDayStrip"
        visible: model.showNoDayStrip
        x: 20
        y: visible ? 20 : 0
        width: screen.width - 40
        height: visible ? implicitHeight : 0
    }

    Item {
        id: area
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AppLoadingPanel {
            anchors.centerIn: parent
            visible: model.loadState === 0
        }

        Column {
            anchors.centerIn: parent
            width: Math.min(380, area.width - 48)
            spacing: 10
            visible: model.loadState === 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: model.errorTitle
                wrapMode: Text.Wrap
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: model.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Finishing
                actions: [ AppAction { label: model.texts.tryAgain; kind: AppAction.Main; icon: "refresh"; handler: function() { model.retry() } } ]
            }
        }

        AppScrollArea {
            id: scroller
            objectName: "dashboardContent"
            anchors.fill: parent
            visible: model.loadState === 1
            contentWidth: width
            contentHeight: content.implicitHeight + 40

            Column {
                id: content
                x: 20
                y: 20
                width: scroller.width - 40
                spacing: 20

                CardGrid {
                    width: content.width
                    StatCard { title: model.texts.todaysSales; value: model.sales; subtitle: model.texts.paidBillsAndTakeout; icon: "money" }
                    StatCard { title: model.texts.ordersTitle; value: model.orders; subtitle: model.texts.confirmedToday; icon: "receipt" }
                    StatCard { title: model.texts.openTables; value: model.openTables; subtitle: model.texts.tablesInUse; icon: "table" }
                    StatCard { title: model.texts.kitchenQueue; value: model.kitchenQueue; subtitle: model.texts.ordersNotPaidYet; icon: "restaurant" }
                }

                GridLayout {
                    width: content.width
                    columns: model.sideBySideAt(content.width) ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16

                    DashboardCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        Layout.alignment: Qt.AlignTop
                        title: model.texts.recentOrders
                        emptyText: model.texts.noConfirmedOrders
                        rows: model.recentOrders
                        rowDelegate: Component {
                            Rectangle {
                                id: orderRow
                                property var row
                                height: 64
                                radius: 12
                                color: AppTheme.lightPanel
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 10
                                    Rectangle {
                                        width: 40; height: 40; radius: 20
                                        color: AppTheme.overWhite(orderRow.row.statusColour, 0.15)
                                        AppIcon { anchors.centerIn: parent; name: "receipt"; size: 20; color: orderRow.row.statusColour }
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        Text {
                                            width: parent.width
                                            text: orderRow.row.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            color: AppTheme.ink
                                            font.family: AppTheme.fontFamily
                                            font.bold: true
                                        }
                                        Text {
                                            width: parent.width
                                            text: orderRow.row.lines
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            color: AppTheme.muted
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 13
                                        }
                                    }
                                    Rectangle {
                                        implicitWidth: statusText.implicitWidth + 20
                                        implicitHeight: 26
                                        radius: 13
                                        color: AppTheme.overWhite(orderRow.row.statusColour, 0.12)
                                        Text {
                                            id: statusText
                                            anchors.centerIn: parent
                                            text: orderRow.row.statusWord
                                            color: orderRow.row.statusColour
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 12
                                            font.bold: true
                                        }
                                    }
                                }
                            }
                        }
                    }
                    DashboardCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.alignment: Qt.AlignTop
                        title: model.texts.activeTables
                        emptyText: model.texts.noActiveTables
                        rows: model.activeTables
                        rowDelegate: Component {
                            Rectangle {
                                id: tableRow
                                property var row
                                height: 56
                                radius: 12
                                color: AppTheme.lightPanel
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 10
                                    Rectangle {
                                        width: 36; height: 36; radius: 18
                                        color: AppTheme.overWhite("#B45309", 0.15)
                                        AppIcon { anchors.centerIn: parent; name: "table"; size: 18; color: "#B45309" }
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        Text {
                                            width: parent.width
                                            text: tableRow.row.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: AppTheme.ink
                                            font.family: AppTheme.fontFamily
                                            font.bold: true
                                        }
                                        Text {
                                            width: parent.width
                                            text: tableRow.row.line
                                            elide: Text.ElideRight
                                            color: AppTheme.muted
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 13
                                        }
                                    }
                                    Rectangle { width: 10; height: 10; radius: 5; color: "#B45309" }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
