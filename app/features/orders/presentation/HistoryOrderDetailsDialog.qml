import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Orders

// One order of a shown day, followed live: its customer, lines, charges and note, and the
// ticket's print actions; a notice while it loads or once the day's records no longer hold it.
AppDialogFrame {
    id: dialog
    property alias orderId: details.orderId
    property alias dayId: details.dayId
    property alias givenTitle: details.givenTitle
    property bool showPrintActions: false
    property string olderDayLabel: ""
    readonly property HistoryOrderDetailsModel model: details
    readonly property bool hasPrintActions: dialog.showPrintActions && details.view === HistoryOrderDetailsModel.DetailsView
                                           && printActions.actions.count > 0

    parent: T.Overlay.overlay
    frameWidth: 560
    scrollable: true
    title: details.title
    message: details.view === HistoryOrderDetailsModel.DetailsView ? details.message
             : details.view === HistoryOrderDetailsModel.GoneView ? details.goneText : ""
    actions: [closeAction]

    AppAction {
        id: closeAction
        label: details.closeLabel
        kind: dialog.hasPrintActions ? AppAction.Dismiss : AppAction.Main
        handler: function() { dialog.finish() }
    }

    HistoryOrderDetailsModel { id: details }

    PrintActionsModel {
        id: printActions
        order: dialog.showPrintActions ? details.order : null
        olderDayLabel: dialog.olderDayLabel
        onDone: dialog.finish()
    }
    PrintActionQuestion { model: printActions }

    AsyncDataView {
        visible: details.view === HistoryOrderDetailsModel.LoadingView
        width: parent.width
        height: visible ? Math.max(implicitHeight, 96) : 0
        fact: details.fact
        source: AsyncDataSource.Ledger
        errorTitle: details.failedTitle
        onRetry: details.retry()
    }

    Column {
        visible: details.view === HistoryOrderDetailsModel.DetailsView
        width: parent.width
        spacing: 10

        Text {
            visible: details.voidSummary.length > 0
            width: parent.width
            text: details.voidSummary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
            color: AppTheme.risky
        }

        Column {
            visible: details.showCustomer
            width: parent.width
            spacing: 6
            Text {
                text: details.customerLabel
                font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                color: AppTheme.muted
            }
            Repeater {
                model: details.customerRows
                Row {
                    id: customerRow
                    required property string icon
                    required property string text
                    width: parent.width
                    spacing: 8
                    AppIcon { name: customerRow.icon; size: 18; color: AppTheme.muted }
                    Text {
                        width: parent.width - 26
                        text: customerRow.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily; font.pixelSize: 14
                        color: AppTheme.ink
                    }
                }
            }
            Text {
                visible: details.takeoutLabel.length > 0
                text: details.takeoutLabel
                font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                color: AppTheme.teal
            }
            Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
        }

        Text {
            text: details.itemsLabel
            font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
            color: AppTheme.muted
        }
        Repeater {
            model: details.lines
            Item {
                id: detailLine
                required property string quantity
                required property string name
                required property var options
                required property string note
                required property string price
                width: parent.width
                height: Math.max(lineName.height, linePrice.implicitHeight)
                Text {
                    id: lineQuantity
                    width: 36
                    text: detailLine.quantity
                    font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                    color: AppTheme.ink
                }
                Column {
                    id: lineName
                    x: lineQuantity.width + 4
                    width: parent.width - x - linePrice.implicitWidth - 12
                    spacing: 2
                    Text {
                        width: parent.width
                        text: detailLine.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily; font.pixelSize: 14
                        color: AppTheme.ink
                    }
                    OrderLineDetails {
                        width: parent.width
                        options: detailLine.options
                        note: detailLine.note
                    }
                }
                Text {
                    id: linePrice
                    anchors.right: parent.right
                    text: detailLine.price
                    font.family: AppTheme.fontFamily; font.pixelSize: 14
                    color: AppTheme.ink
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
        BillBreakdown {
            width: parent.width
            rows: details.breakdown
        }

        Column {
            visible: details.note.length > 0
            width: parent.width
            spacing: 6
            Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
            Text {
                text: details.noteLabel
                font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                color: AppTheme.muted
            }
            Text {
                width: parent.width
                text: details.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily; font.pixelSize: 14; font.italic: true
                color: AppTheme.ink
            }
        }

        PrintActionRow {
            visible: dialog.hasPrintActions
            width: parent.width
            actions: printActions.actions
            busy: printActions.busy
            icons: false
            compact: false
            alignEnd: true
            onActionPressed: function(name) { printActions.press(name) }
        }
    }
}
