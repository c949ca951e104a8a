import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Orders

// "Current Order": the table selector, the draft's lines with their steps, the note for the
// whole order, the orders already sent for the table's open visit, the subtotal and Confirm.
// With a fixed height the body scrolls between the header and the footer.
Rectangle {
    id: panel
    property OrderingScreenModel model: null
    property bool fixedHeight: false

    // A fixed word of the panel, by its role.
    function t(key) { return model ? model.texts[key] : "" }

    implicitHeight: header.height + bodyColumn.height + footer.height + 48
    radius: 20
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    AppAction {
        id: clearAction
        label: panel.t("clear")
        icon: "delete"
        kind: AppAction.Risky
        handler: panel.model && panel.model.canClear ? function() {} : null
        risk: AppRiskConfirm {
            title: panel.t("clearTitle")
            message: panel.model ? panel.model.clearMessage : ""
            confirmLabel: panel.t("clearConfirm")
            icon: "delete"
        }
        onConfirmed: panel.model.clearOrder()
    }
    AppAction {
        id: confirmAction
        label: panel.t("confirm")
        kind: AppAction.Main
        handler: panel.model && panel.model.canConfirm ? function() { panel.model.confirmOrder() } : null
    }

    Column {
        id: header
        x: 16
        y: 16
        width: panel.width - 32
        spacing: 10
        Text {
            text: panel.t("currentOrder")
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppTheme.ink
        }
        TableSelector {
            width: parent.width
            model: panel.model
        }
        RowLayout {
            width: parent.width
            spacing: 8
            Column {
                Layout.fillWidth: true
                Text {
                    visible: text.length > 0
                    text: panel.model ? panel.model.countLine : ""
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppTheme.ink
                }
                Text {
                    visible: text.length > 0
                    text: panel.model ? panel.model.visitLine : ""
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.muted
                }
            }
            AppActionBar {
                Layout.preferredWidth: implicitWidth
                size: AppActionBarModel.Compact
                busy: panel.model ? panel.model.sending : false
                actions: [clearAction]
            }
        }
    }

    AppScrollArea {
        id: scroller
        x: 16
        y: header.y + header.height + 12
        width: panel.width - 32
        height: panel.fixedHeight ? panel.height - y - footer.height - 28 : bodyColumn.height
        contentHeight: bodyColumn.height
        interactive: panel.fixedHeight && contentHeight > height
        clip: panel.fixedHeight

        Column {
            id: bodyColumn
            width: scroller.roomWidth
            spacing: 10

            Rectangle {
                visible: panel.model && panel.model.emptyMessage.length > 0
                width: parent.width
                height: 64
                radius: 12
                color: "#F3F4F6"
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.model ? panel.model.emptyMessage : ""
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: AppTheme.muted
                }
            }

            Repeater {
                model: panel.model ? panel.model.lines : null
                Rectangle {
                    id: line
                    required property string lineId
                    required property string name
                    required property string quantity
                    required property double price
                    required property var options
                    required property string note
                    required property color categoryColor
                    required property bool stripe
                    objectName: "order-line-" + lineId
                    width: bodyColumn.width // qmllint disable unqualified
                    height: lineColumn.height + 20
                    radius: 12
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.outline
                    Rectangle {
                        visible: line.stripe
                        x: 1
                        y: 6
                        width: 4
                        height: parent.height - 12
                        radius: 2
                        color: Qt.rgba(line.categoryColor.r, line.categoryColor.g, line.categoryColor.b, 0.55)
                    }
                    Column {
                        id: lineColumn
                        x: 14
                        y: 10
                        width: parent.width - 26
                        spacing: 6
                        RowLayout {
                            width: parent.width
                            spacing: 8
                            Text {
                                Layout.fillWidth: true
                                text: line.name
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: AppTheme.ink
                            }
                            Rectangle {
                                Layout.preferredWidth: badge.implicitWidth + 12
                                Layout.preferredHeight: 22
                                radius: 11
                                color: Qt.rgba(line.categoryColor.r, line.categoryColor.g, line.categoryColor.b, 0.08)
                                Text {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: line.quantity
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: AppTheme.ink
                                }
                            }
                            PriceText {
                                amount: line.price
                                font.weight: Font.DemiBold
                            }
                        }
                        Flow {
                            visible: line.options.length > 0
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: line.options
                                Rectangle {
                                    required property string modelData
                                    width: optionText.implicitWidth + 14
                                    height: 22
                                    radius: 11
                                    color: "#F3F4F6"
                                    Text {
                                        id: optionText
                                        anchors.centerIn: parent
                                        text: parent.modelData
                                        textFormat: Text.PlainText
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 12
                                        color: AppTheme.ink
                                    }
                                }
                            }
                        }
                        Text {
                            visible: text.length > 0
                            width: parent.width
                            text: line.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            color: AppTheme.muted
                        }
                        Row {
                            spacing: 8
                            AppStepButton {
                                text: panel.t("minus") // qmllint disable unqualified
                                handler: function() { panel.model.decrease(line.lineId) }
                            }
                            AppStepButton {
                                text: panel.t("plus") // qmllint disable unqualified
                                handler: function() { panel.model.increase(line.lineId) }
                            }
                            Rectangle {
                                width: 38
                                height: 38
                                radius: 10
                                color: AppTheme.dangerIconSurface
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "delete"
                                    size: 20
                                    color: AppTheme.risky
                                }
                                ToolTip.visible: removeHover.hovered
                                ToolTip.text: panel.t("removeItem") // qmllint disable unqualified
                                HoverHandler { id: removeHover }
                                TapHandler { onTapped: panel.model.removeLine(line.lineId) } // qmllint disable unqualified
                            }
                        }
                    }
                }
            }

            // The note's field is made only while the order can take one.
            Loader {
                active: panel.model ? panel.model.showsNote : false
                visible: active
                width: parent.width
                sourceComponent: AppField {
                    label: panel.t("noteLabel") // qmllint disable unqualified
                    liveError: panel.model ? panel.model.noteError : "" // qmllint disable unqualified
                    TextArea {
                        id: note
                        objectName: "orderNoteInput"
                        width: parent.width
                        placeholderText: panel.t("noteHint") // qmllint disable unqualified
                        wrapMode: TextEdit.Wrap
                        inputMethodHints: Qt.ImhNone
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        textFormat: TextEdit.PlainText
                        text: panel.model ? panel.model.noteText : "" // qmllint disable unqualified
                        onTextChanged: if (activeFocus && panel.model) panel.model.editNote(text) // qmllint disable unqualified
                        background: Rectangle {
                            radius: 12
                            border.width: 1
                            border.color: AppTheme.outline
                        }
                    }
                }
            }

            AsyncDataView {
                width: parent.width
                visible: panel.model !== null && panel.model.visitOrdersFact.state !== AsyncFact.Known
                height: visible ? 160 : 0
                fact: panel.model ? panel.model.visitOrdersFact : null
                source: AsyncDataSource.Ledger
                errorTitle: panel.t("visitError")
                onRetry: panel.model.retryVisitOrders()
                loaded: Component { Item {} }
            }
            Column {
                id: visitColumn
                visible: panel.model && panel.model.visitOrders.count > 0
                width: parent.width
                spacing: 8
                Text {
                    text: panel.t("visitHeading")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: AppTheme.ink
                }
                Repeater {
                    model: panel.model ? panel.model.visitOrders : null
                    Rectangle {
                        id: sent
                        required property string orderId
                        required property string header
                        required property double total
                        required property string lines
                        required property string note
                        required property string voidSummary
                        required property bool voided
                        required property var order
                        objectName: "sent-order-" + orderId
                        width: visitColumn.width // qmllint disable unqualified
                        height: sentColumn.height + 20
                        radius: 12
                        color: "#F9FAFB"
                        border.width: 1
                        border.color: AppTheme.outline
                        Column {
                            id: sentColumn
                            x: 12
                            y: 10
                            width: parent.width - 24
                            spacing: 4
                            RowLayout {
                                width: parent.width
                                Text {
                                    Layout.fillWidth: true
                                    text: sent.header
                                    elide: Text.ElideRight
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    font.strikeout: sent.voided
                                    color: sent.voided ? AppTheme.muted : AppTheme.ink
                                }
                                PriceText {
                                    amount: sent.total
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    font.strikeout: sent.voided
                                    color: sent.voided ? AppTheme.muted : AppTheme.ink
                                }
                            }
                            Text {
                                width: parent.width
                                text: sent.lines
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                font.strikeout: sent.voided
                                color: AppTheme.ink
                            }
                            Text {
                                visible: text.length > 0
                                width: parent.width
                                text: sent.note
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                font.italic: true
                                font.strikeout: sent.voided
                                color: AppTheme.muted
                            }
                            Text {
                                visible: text.length > 0
                                width: parent.width
                                text: sent.voidSummary
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                color: "#991B1B"
                            }
                            PrintActionButtons {
                                width: parent.width
                                order: sent.order
                                alignEnd: true
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: footer
        x: 16
        y: panel.fixedHeight ? panel.height - height - 16 : scroller.y + scroller.height + 12
        width: panel.width - 32
        spacing: 12
        Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
        RowLayout {
            width: parent.width
            Column {
                Layout.fillWidth: true
                Text {
                    text: panel.t("subtotal")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: AppTheme.ink
                }
                Text {
                    text: panel.t("taxLater")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.muted
                }
            }
            PriceText {
                amount: panel.model ? panel.model.subtotal : 0
                font.pixelSize: 20
                font.weight: Font.Bold
            }
        }
        AppActionBar {
            width: parent.width
            size: AppActionBarModel.Finishing
            busy: panel.model ? panel.model.sending : false
            actions: [confirmAction]
        }
    }
}
