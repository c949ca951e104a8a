import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Orders

// "/history", and the read-only body of "Sales records": one business day at a time. Every text
// and decision comes from OrderHistoryModel.
Item {
    id: screen
    property bool readOnly: false
    readonly property OrderHistoryModel model: history
    readonly property bool narrow: width < 600
    // The day's dialogs are made when first opened: most visits to the list open none.
    property DatePickerDialog picker: null
    property AppConfirmationDialog reprintQuestion: null
    property string reprintBillId: ""
    property HistoryOrderDetailsDialog detailsDialog: null

    function openPicker() {
        if (!screen.picker) screen.picker = pickerDialog.createObject(screen) as DatePickerDialog
        screen.picker.open()
    }

    OrderHistoryModel {
        id: history
        readOnly: screen.readOnly
        onReprintQuestionAsked: function(billId, title, message, confirmLabel, cancelLabel, icon) {
            if (!screen.reprintQuestion)
                screen.reprintQuestion = reprintQuestionDialog.createObject(screen) as AppConfirmationDialog
            const question = screen.reprintQuestion
            screen.reprintBillId = billId
            question.title = title
            question.message = message
            question.confirmLabel = confirmLabel
            question.cancelLabel = cancelLabel
            question.icon = icon
            question.open()
        }
        onDetailsRequested: function(orderId, dayId, title) {
            if (!screen.detailsDialog)
                screen.detailsDialog = detailsDialogComponent.createObject(screen) as HistoryOrderDetailsDialog
            const details = screen.detailsDialog
            details.orderId = orderId
            details.dayId = dayId
            details.givenTitle = title
            details.open()
        }
    }

    // Before a day is shown: the look-up of the latest recorded day.
    AsyncDataView {
        anchors.fill: parent
        visible: !history.hasShownDay
        fact: history.lookupFact
        source: AsyncDataSource.Ledger
        errorTitle: history.failedTitle
        onRetry: history.retryLookup()
        loaded: Component {
            Item {
                width: screen.width // qmllint disable unqualified
                height: screen.height // qmllint disable unqualified
                Text {
                    anchors.centerIn: parent
                    text: history.noRecordsText // qmllint disable unqualified
                    font.family: AppTheme.fontFamily; font.pixelSize: 15
                    color: AppTheme.muted
                }
            }
        }
    }

    ColumnLayout {
        id: page
        visible: history.hasShownDay
        anchors.fill: parent
        anchors.leftMargin: screen.narrow ? 12 : 24
        anchors.rightMargin: screen.narrow ? 12 : 24
        anchors.topMargin: 16
        spacing: 12

        Flow {
            Layout.fillWidth: true
            spacing: 16

            RowLayout {
                id: dayBar
                spacing: 6
                Button {
                    objectName: "previousDay"
                    flat: true
                    Layout.preferredWidth: 40; Layout.preferredHeight: 40
                    Accessible.name: "Previous day"
                    onClicked: history.previousDay()
                    contentItem: AppIcon {
                        name: "chevron_left"; size: 24; color: AppTheme.ink
                        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    }
                }
                Button {
                    objectName: "dateLabel"
                    flat: true
                    Layout.preferredHeight: 40
                    onClicked: screen.openPicker()
                    contentItem: Row {
                        spacing: 8
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "calendar"; size: 20; color: AppTheme.teal }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: history.dateLabel
                            font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
                            color: AppTheme.ink
                        }
                    }
                }
                Button {
                    objectName: "nextDay"
                    flat: true
                    enabled: history.canGoNext
                    Layout.preferredWidth: 40; Layout.preferredHeight: 40
                    Accessible.name: "Next day"
                    onClicked: history.nextDay()
                    contentItem: AppIcon {
                        name: "chevron_right"; size: 24
                        color: parent.enabled ? AppTheme.ink : AppTheme.outline
                        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            Row {
                visible: history.showSummary
                height: dayBar.height
                spacing: 16
                Repeater {
                    model: history.summary
                    Row {
                        id: summaryItem
                        required property string value
                        required property string label
                        required property bool success
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            text: summaryItem.value
                            font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.Bold
                            color: summaryItem.success ? AppTheme.success : AppTheme.ink
                        }
                        Text {
                            text: summaryItem.label
                            font.family: AppTheme.fontFamily; font.pixelSize: 14
                            color: summaryItem.success ? AppTheme.success : AppTheme.muted
                        }
                    }
                }
            }
        }

        Flow {
            visible: history.showSummary
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: history.chips
                PresetChip {
                    id: filterChip
                    required property string key
                    required label
                    required selected
                    objectName: "chip_" + key
                    onTapped: history.setFilter(filterChip.key) // qmllint disable unqualified
                }
            }
        }

        AsyncDataView {
            id: listView
            Layout.fillWidth: true
            Layout.fillHeight: true
            fact: history.listFact
            source: AsyncDataSource.Ledger
            errorTitle: history.failedTitle
            onRetry: history.retryList()
            loaded: Component {
                Item {
                    width: listView.width // qmllint disable unqualified
                    height: listView.height // qmllint disable unqualified
                    Text {
                        visible: history.emptyNote.length > 0 // qmllint disable unqualified
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 32
                        text: history.emptyNote // qmllint disable unqualified
                        font.family: AppTheme.fontFamily; font.pixelSize: 15
                        color: AppTheme.muted
                    }
                    ListView {
                        objectName: "historyRows"
                        anchors.fill: parent
                        visible: history.emptyNote.length === 0 // qmllint disable unqualified
                        clip: true
                        spacing: 8
                        bottomMargin: 16
                        boundsBehavior: Flickable.StopAtBounds
                        model: history.rows // qmllint disable unqualified
                        ScrollBar.vertical: AppScrollBar {}
                        delegate: Loader {
                            id: rowLoader
                            required property string kind
                            required property string rowId
                            required property string type
                            required property color typeColor
                            required property string title
                            required property string customer
                            required property string summary
                            required property string amount
                            required property string badge
                            required property color badgeColor
                            required property var order
                            required property bool busy
                            width: ListView.view.width
                            sourceComponent: kind === "bill" ? billRow : orderRow

                            Component {
                                id: orderRow
                                HistoryOrderRow {
                                    width: rowLoader.width // qmllint disable unqualified
                                    type: rowLoader.type // qmllint disable unqualified
                                    typeColor: rowLoader.typeColor // qmllint disable unqualified
                                    title: rowLoader.title // qmllint disable unqualified
                                    customer: rowLoader.customer // qmllint disable unqualified
                                    summary: rowLoader.summary // qmllint disable unqualified
                                    amount: rowLoader.amount // qmllint disable unqualified
                                    badge: rowLoader.badge // qmllint disable unqualified
                                    badgeColor: rowLoader.badgeColor // qmllint disable unqualified
                                    order: rowLoader.order // qmllint disable unqualified
                                    showPrint: history.showPrintActions // qmllint disable unqualified
                                    olderDayLabel: history.olderDayLabel // qmllint disable unqualified
                                    onTapped: history.openDetails(rowLoader.rowId) // qmllint disable unqualified
                                }
                            }
                            Component {
                                id: billRow
                                HistoryBillRow {
                                    width: rowLoader.width // qmllint disable unqualified
                                    title: rowLoader.title // qmllint disable unqualified
                                    summary: rowLoader.summary // qmllint disable unqualified
                                    amount: rowLoader.amount // qmllint disable unqualified
                                    busy: rowLoader.busy // qmllint disable unqualified
                                    showReprint: history.showPrintActions // qmllint disable unqualified
                                    reprintTooltip: history.reprintTooltip // qmllint disable unqualified
                                    onReprintPressed: history.reprint(rowLoader.rowId) // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: pickerDialog
        DatePickerDialog {
            parent: T.Overlay.overlay
            firstDay: history.pickerFirstDay // qmllint disable unqualified
            lastDay: history.pickerLastDay // qmllint disable unqualified
            initialDay: history.pickerInitialDay // qmllint disable unqualified
            onPicked: function(day) { history.pickDay(day) }
        }
    }

    Component {
        id: reprintQuestionDialog
        AppConfirmationDialog {
            id: question
            parent: T.Overlay.overlay
            confirmHandler: function() {
                question.finish(true)
                history.confirmReprint(screen.reprintBillId)
            }
        }
    }

    Component {
        id: detailsDialogComponent
        HistoryOrderDetailsDialog {
            showPrintActions: history.showPrintActions // qmllint disable unqualified
            olderDayLabel: history.olderDayLabel // qmllint disable unqualified
        }
    }
}
