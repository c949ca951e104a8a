import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.TableService

// One table in service: its status, the open visit's orders and bill so far, the last failure,
// and the actions staff take. Answers TakeOrder when staff want the order screen.
AppDialogFrame {
    id: dialog
    property string tableId: ""
    property bool autoStartPayment: false
    readonly property TableDetailsModel model: details
    readonly property bool shown: details.view === TableDetailsModel.Shown

    title: details.title
    message: shown ? details.subtitle : ""
    frameWidth: 860
    scrollable: true
    busy: details.busy
    // The model's list in every view (Close alone while loading): one list type, never a list
    // against a JS array in one conditional, which the compiled QML reads as no buttons at all.
    actions: details.actions // qmllint disable type
    trailing: shown ? statusTag : null
    headerExtra: shown ? billLines : null

    Connections {
        target: dialog
        function onClosed() { details.dialogClosed() }
    }

    TableDetailsModel {
        id: details
        tableId: dialog.tableId
        autoStartPayment: dialog.autoStartPayment
        onCloseRequested: function(answer) { dialog.finish(answer) }
    }

    Component {
        id: statusTag
        Row {
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: details.statusColor // qmllint disable unqualified
            }
            Text {
                text: details.statusLabel // qmllint disable unqualified
                textFormat: Text.PlainText
                color: details.statusColor // qmllint disable unqualified
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    Component {
        id: billLines
        Column {
            spacing: 4
            AsyncText {
                width: parent.width
                fact: details.billFact // qmllint disable unqualified
                what: details.texts.theBill // qmllint disable unqualified
                color: AppTheme.ink
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                visible: details.memberNote.length > 0 // qmllint disable unqualified
                width: parent.width
                text: details.memberNote // qmllint disable unqualified
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.risky
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
    }

    AsyncDataView {
        visible: !dialog.shown
        width: parent.width
        height: visible ? Math.max(implicitHeight, 160) : 0
        fact: details.tableFact
        source: AsyncDataSource.Ledger
        errorTitle: details.texts.tableLoadFailed
        onRetry: details.retryFloor()
    }

    AppSection {
        visible: dialog.shown
        width: parent.width
        title: details.texts.ordersTitle
        inDialog: true
        minimumHeight: 240

        AsyncDataView {
            width: parent.width
            fact: details.ordersFact
            source: AsyncDataSource.Ledger
            errorTitle: details.texts.ordersLoadFailed
            onRetry: details.retryOrders()
            loaded: Component {
                Column {
                    spacing: 10
                    Text {
                        visible: ordersRepeater.count === 0
                        text: details.texts.noOrdersYet // qmllint disable unqualified
                        textFormat: Text.PlainText
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Repeater {
                        id: ordersRepeater
                        model: details.orders // qmllint disable unqualified
                        delegate: TableOrderCard {
                            required property int index
                            required property string header
                            required property real total
                            required property string lines
                            required property string note
                            required property bool voided
                            required property bool canVoid
                            required property string voidTitle
                            required property string voidMessage
                            required property string voidConfirm
                            width: parent ? parent.width : 0
                            headerText: header
                            amount: total
                            linesText: lines
                            noteText: note
                            isVoided: voided
                            offersVoid: canVoid
                            questionTitle: voidTitle
                            questionMessage: voidMessage
                            questionConfirm: voidConfirm
                            voidHint: details.voidHint // qmllint disable unqualified
                            voidLabel: details.texts.voidOrder // qmllint disable unqualified
                            onVoidConfirmed: function(reason) { details.voidOrderAt(index, reason) }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        visible: dialog.shown && details.errorLine.length > 0
        width: parent.width
        height: visible ? errorText.implicitHeight + 20 : 0
        radius: 12
        color: Qt.rgba(0x8E / 255, 0x34 / 255, 0x34 / 255, 0.10)
        border.width: 1
        border.color: Qt.rgba(0x8E / 255, 0x34 / 255, 0x34 / 255, 0.35)
        Text {
            id: errorText
            x: 12
            y: 10
            width: parent.width - 24
            text: details.errorLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#8E3434"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }
}
