import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// The Business & Tax dialog: country, state or province, tax rate and bag fee. Opened with the
// settings known at that moment; a successful save closes it.
AppFormDialog {
    id: dialog
    readonly property BusinessSettingsEditorModel model: editorModel

    title: editorModel.texts.businessTaxTitle
    message: editorModel.texts.businessTaxMessage
    frameWidth: 560
    submitLabel: editorModel.texts.saveSettings
    busy: editorModel.saving
    submitHandler: function() { editorModel.save() }
    cancelHandler: function() { editorModel.cancel() }

    BusinessSettingsEditorModel {
        id: editorModel
        onCloseRequested: dialog.finish()
    }
    onAboutToShow: editorModel.startFromKnown()

    Column {
        width: parent.width
        spacing: 16

        AppField {
            width: parent.width
            label: editorModel.texts.country
            required: true
            liveError: editorModel.countryError
            AppComboBox {
                width: parent.width
                iconName: "globe"
                enabled: !editorModel.saving
                model: editorModel.countryNames
                currentIndex: editorModel.countryIndex
                displayText: currentIndex < 0 ? "" : currentText
                font.family: AppTheme.fontFamily
                onActivated: function(index) { editorModel.chooseCountry(index) }
            }
        }
        AppField {
            visible: editorModel.showProvince
            width: parent.width
            label: editorModel.provinceLabel
            required: true
            liveError: editorModel.provinceError
            AppComboBox {
                width: parent.width
                enabled: !editorModel.saving
                model: editorModel.provinceNames
                currentIndex: editorModel.provinceIndex
                displayText: currentIndex < 0 ? "" : currentText
                font.family: AppTheme.fontFamily
                onActivated: function(index) { editorModel.chooseProvince(index) }
            }
        }
        Row {
            visible: editorModel.showCurrency
            spacing: 8
            Text { text: editorModel.texts.currency; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.ink }
            Text { text: editorModel.currencyText; textFormat: Text.PlainText; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.muted }
        }
        AppField {
            width: parent.width
            label: editorModel.texts.taxRate
            liveError: editorModel.taxRateError
            Row {
                width: parent.width
                spacing: 8
                AppTextField {
                    objectName: "taxRateInput"
                    width: parent.width - 28
                    enabled: !editorModel.saving
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    hasError: editorModel.taxRateError.length > 0
                    text: editorModel.taxRateText
                    onTextEdited: editorModel.taxRateText = text
                }
                Text { anchors.verticalCenter: parent.verticalCenter; text: editorModel.texts.percentSign; font.family: AppTheme.fontFamily; font.pixelSize: 15; color: AppTheme.muted }
            }
        }
        AppField {
            width: parent.width
            label: editorModel.texts.bagFee
            liveError: editorModel.bagFeeError
            Column {
                width: parent.width
                spacing: 4
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        visible: editorModel.bagFeePrefix.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: editorModel.bagFeePrefix
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily; font.pixelSize: 15; color: AppTheme.muted
                    }
                    AppTextField {
                        width: parent.width - (editorModel.bagFeePrefix.length > 0 ? 28 : 0)
                        enabled: !editorModel.saving
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        hasError: editorModel.bagFeeError.length > 0
                        text: editorModel.bagFeeText
                        onTextEdited: editorModel.bagFeeText = text
                    }
                }
                Text { text: editorModel.texts.bagFeeEmptyHint; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.muted }
            }
        }
        Rectangle {
            width: parent.width
            height: info.implicitHeight + 20
            radius: 12
            color: AppTheme.lightPanel
            Text {
                id: info
                x: 12; y: 10
                width: parent.width - 24
                wrapMode: Text.Wrap
                text: editorModel.texts.bagFeeHint
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                color: AppTheme.ink
            }
        }
    }
}
