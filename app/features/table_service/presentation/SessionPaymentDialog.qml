import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Payments
import Quorvel.TableService

// Paying a table: discount, bags, cash or card, and the cash received. Answers the payment
// asked for; the form's own problems keep it open.
AppFormDialog {
    id: dialog
    property SessionPaymentModel model: null

    title: model ? model.title : ""
    message: model && model.ready ? model.message : ""
    frameWidth: 420
    submitLabel: model ? model.texts.completePayment : ""
    submitHandler: model && model.ready ? function() { dialog.model.confirm(dialog.contentItem) } : null

    Connections {
        target: dialog.model
        function onFinished() { dialog.finish() }
        function onShowDiscountField() { discountField.forceActiveFocus() }
    }

    AsyncDataView {
        visible: dialog.model !== null && !dialog.model.ready
        width: parent.width
        height: visible ? Math.max(implicitHeight, 120) : 0
        fact: dialog.model ? dialog.model.settingsFact : null
        source: AsyncDataSource.Cloud
        errorTitle: dialog.model ? dialog.model.texts.settingsLoadFailed : ""
        onRetry: dialog.model.retry()
    }

    Column {
        visible: dialog.model !== null && dialog.model.ready
        width: parent.width
        spacing: 16

        Column {
            visible: dialog.model !== null && dialog.model.showsDiscount
            width: parent.width
            spacing: 8
            Text {
                text: dialog.model ? dialog.model.texts.discount : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: dialog.model ? dialog.model.chips : null
                    PresetChip {
                        required property int index
                        required label
                        required selected
                        onTapped: dialog.model.pickChip(index) // qmllint disable unqualified
                    }
                }
                AppField {
                    width: 140
                    label: dialog.model ? dialog.model.texts.customPercent : ""
                    liveError: dialog.model ? dialog.model.discountError : ""
                    AppTextField {
                        id: discountField
                        width: 140
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        hasError: dialog.model !== null && dialog.model.discountError.length > 0
                        text: dialog.model ? dialog.model.discountText : ""
                        onTextEdited: dialog.model.discountText = text
                    }
                }
            }
        }

        BagCountSelector {
            visible: dialog.model !== null && dialog.model.showsBags
            width: parent.width
            count: dialog.model ? dialog.model.bagCount : 0
            feeText: dialog.model ? dialog.model.bagFeeText : ""
            onChanged: function(count) { dialog.model.bagCount = count }
        }

        PaymentMethodChoice {
            width: parent.width
            method: dialog.model ? dialog.model.method : PaymentMethodChoiceModel.NoMethod
            onPicked: function(method) { dialog.model.method = method }
        }

        BillBreakdown {
            width: parent.width
            rows: dialog.model ? dialog.model.breakdown : []
        }

        CashReceivedField {
            visible: dialog.model !== null && dialog.model.showsCash
            width: parent.width
            duePence: dialog.model ? dialog.model.totalPence : 0
            currencySymbol: dialog.model ? dialog.model.currencySymbol : ""
            onTextChanged: if (dialog.model) dialog.model.cashText = text
        }
    }
}
