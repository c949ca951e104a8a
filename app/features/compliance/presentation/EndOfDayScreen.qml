import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Shifts
import Quorvel.Compliance

// End of Day: the open day's summary beside the closing checklist, or the last cash out; the
// sales records card in both.
Rectangle {
    id: screen
    property AppRouter router: null
    readonly property bool beside: endOfDay.besideAt(width)
    color: AppTheme.pageBackground

    EndOfDayModel {
        id: endOfDay
        view: screen
        router: screen.router
    }

    LeaveTrainingFirst {
        anchors.fill: parent
        visible: endOfDay.mode === EndOfDayModel.Training
        title: endOfDay.trainingTitle()
    }

    AppScrollArea {
        id: noDayScroller
        anchors.fill: parent
        visible: endOfDay.mode === EndOfDayModel.NoDay
        contentWidth: width
        contentHeight: noDayColumn.height + 48
        Column {
            id: noDayColumn
            x: 24
            y: 24
            width: Math.min(720, noDayScroller.width - 48)
            spacing: 16
            NoBusinessDayView { width: parent.width }
            Column {
                width: parent.width
                spacing: 6
                visible: endOfDay.lastCashOutState === 2
                Text { text: endOfDay.texts.lastCashOutLoadFailed; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.bold: true }
                Text { width: parent.width; text: endOfDay.lastCashOutError; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.muted; font.family: AppTheme.fontFamily }
                AppActionBar {
                    width: parent.width
                    size: AppActionBarModel.Compact
                    alignment: Qt.AlignLeft
                    actions: [ AppAction { label: endOfDay.texts.tryAgain; kind: AppAction.Action; icon: "refresh"; handler: function() { endOfDay.retryLastCashOut() } } ]
                }
            }
            DayTakingsCard {
                width: parent.width
                height: visible ? implicitHeight : 0
                visible: endOfDay.lastCashOutState === 1
                dayId: endOfDay.lastCashOutDay
                title: endOfDay.lastCashOutTitle
            }
            SalesRecordsCard {
                width: parent.width
                height: implicitHeight
                endOfDay: endOfDay
            }
        }
    }

    AppScrollArea {
        id: scroller
        objectName: "endOfDaySummary"
        anchors.fill: parent
        visible: endOfDay.mode === EndOfDayModel.OpenDay
        contentWidth: width
        contentHeight: layout.height + 48

        Item {
            id: layout
            x: 24
            y: 24
            width: scroller.width - 48
            height: screen.beside ? Math.max(content.height, panel.height) : content.height + 24 + panel.height

            Column {
                id: content
                width: screen.beside ? layout.width - 360 - 24 : layout.width
                spacing: 16

                AppSpinner {
                    visible: endOfDay.summaryState === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Column {
                    width: parent.width
                    spacing: 6
                    visible: endOfDay.summaryState === 2
                    Text { text: endOfDay.texts.endOfDayLoadFailed; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.bold: true }
                    Text { width: parent.width; text: endOfDay.summaryError; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.muted; font.family: AppTheme.fontFamily }
                    AppActionBar {
                        width: parent.width
                        size: AppActionBarModel.Compact
                        alignment: Qt.AlignLeft
                        actions: [ AppAction { label: endOfDay.texts.tryAgain; kind: AppAction.Action; icon: "refresh"; handler: function() { endOfDay.retrySummary() } } ]
                    }
                }
                CardGrid {
                    width: parent.width
                    visible: endOfDay.summaryState === 1
                    StatCard { title: endOfDay.texts.totalSales; value: endOfDay.totalSales; subtitle: endOfDay.dayLabel; icon: "money" }
                    StatCard { title: endOfDay.texts.orders; value: endOfDay.orderCount; subtitle: endOfDay.ordersSubtitle; icon: "receipt" }
                    StatCard { title: endOfDay.texts.avgOrder; value: endOfDay.averageOrder; subtitle: endOfDay.texts.perPaidTransaction; icon: "chart" }
                    StatCard { title: endOfDay.texts.openTables; value: endOfDay.openTables; subtitle: endOfDay.texts.stillActive; icon: "table" }
                }
                GridLayout {
                    width: parent.width
                    visible: endOfDay.summaryState === 1
                    columns: endOfDay.sideBySideAt(width) ? 2 : 1
                    columnSpacing: 24
                    rowSpacing: 24

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: topColumn.implicitHeight + 40
                        radius: 16
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.outline
                        Column {
                            id: topColumn
                            x: 20
                            y: 20
                            width: parent.width - 40
                            spacing: 8
                            Text { text: endOfDay.texts.topSellingItems; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.pixelSize: 18; font.bold: true }
                            Text {
                                width: parent.width
                                visible: endOfDay.topItemsEmpty.length > 0
                                text: endOfDay.topItemsEmpty
                                wrapMode: Text.Wrap
                                color: AppTheme.muted
                                font.family: AppTheme.fontFamily
                            }
                            Repeater {
                                model: endOfDay.topItems
                                delegate: Item {
                                    id: topItem
                                    required property string name
                                    required property string sold
                                    required property string amount
                                    width: topColumn.width // qmllint disable unqualified
                                    height: 40
                                    Column {
                                        anchors.left: parent.left
                                        anchors.right: amountText.left
                                        anchors.verticalCenter: parent.verticalCenter
                                        Text { width: parent.width; text: topItem.name; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.ink; font.family: AppTheme.fontFamily }
                                        Text { text: topItem.sold; color: AppTheme.muted; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                                    }
                                    Text { id: amountText; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: topItem.amount; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.bold: true }
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: snapColumn.implicitHeight + 40
                        radius: 16
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.outline
                        Column {
                            id: snapColumn
                            x: 20
                            y: 20
                            width: parent.width - 40
                            spacing: 8
                            Text { text: endOfDay.dayLabel + " Snapshot"; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.pixelSize: 18; font.bold: true }
                            Repeater {
                                model: endOfDay.snapshot
                                delegate: Item {
                                    id: snapshotRow
                                    required property string label
                                    required property string value
                                    width: snapColumn.width // qmllint disable unqualified
                                    height: 28
                                    Text { anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter; text: snapshotRow.label; color: AppTheme.muted; font.family: AppTheme.fontFamily }
                                    Text { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: snapshotRow.value; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.bold: true }
                                }
                            }
                        }
                    }
                }
                SalesRecordsCard {
                    width: parent.width
                    height: implicitHeight
                    endOfDay: endOfDay
                }
            }
            ClosingChecklistPanel {
                id: panel
                x: screen.beside ? layout.width - 360 : 0
                y: screen.beside ? 0 : content.height + 24
                width: screen.beside ? 360 : layout.width
                height: implicitHeight
                router: screen.router
                title: endOfDay.texts.closingChecklist
                mainLabel: "Cash Out"
                onMainPressed: endOfDay.goCashOut()
            }
        }
    }
}
