import QtQuick
import Quorvel.Kit

// Bags for a takeout or a table payment: chips 1 to 5; tapping the chosen one clears it.
Column {
    id: selector
    property int count: 0
    // The fee per bag, already formatted in the restaurant's currency.
    property string feeText: ""
    signal changed(int count)

    spacing: 8
    Text {
        width: selector.width
        text: KitTexts.bagsEach(selector.feeText)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: AppTheme.ink
    }
    Flow {
        width: selector.width
        spacing: 8
        Repeater {
            model: 5
            PresetChip {
                required property int index
                label: String(index + 1)
                selected: selector.count === index + 1 // qmllint disable unqualified
                labelWeight: Font.DemiBold
                onTapped: selector.changed(KitRules.bagCountAfterTap(selector.count, index + 1)) // qmllint disable unqualified
            }
        }
    }
}
