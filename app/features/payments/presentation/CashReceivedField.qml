import QtQuick
import Quorvel.Kit
import Quorvel.Payments

// "Cash received" with the currency in front, "Exact" and the quick amounts; the caller owns
// the text. Its error shows at all times and fails the enclosing form.
Flow {
    id: root
    property alias text: input.text
    property alias duePence: fieldModel.duePence
    property alias currencySymbol: fieldModel.currencySymbol

    function fill(pence) {
        input.text = fieldModel.fillText(pence)
        input.cursorPosition = input.text.length
    }

    spacing: 8

    CashReceivedFieldModel {
        id: fieldModel
        text: input.text
    }

    AppField {
        id: field
        objectName: "cashReceivedField"
        width: 140
        label: fieldModel.label
        liveError: fieldModel.liveError

        AppTextField {
            id: input
            objectName: "cashReceivedInput"
            width: field.width
            leftPadding: symbol.implicitWidth + 20
            hasError: fieldModel.liveError.length > 0
            inputMethodHints: Qt.ImhFormattedNumbersOnly

            Text {
                id: symbol
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                text: fieldModel.currencySymbol
                textFormat: Text.PlainText
                font: input.font
                color: AppTheme.muted
            }
        }
    }
    PresetChip {
        objectName: "exactChip"
        label: fieldModel.exactLabel
        selected: fieldModel.exactSelected
        onTapped: root.fill(fieldModel.duePence)
    }
    Repeater {
        model: fieldModel.chips
        PresetChip {
            id: amountChip
            required label
            required selected
            required property double pence
            onTapped: root.fill(amountChip.pence) // qmllint disable unqualified
        }
    }
}
