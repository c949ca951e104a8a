import QtQuick
import Quorvel.Kit

// Equal cards in rows: 4, 2 or 1 columns by width, never more columns than cards. Cells of a
// row stretch to its tallest card; a short last row keeps the others' card width.
Item {
    id: grid
    default property list<Item> cards
    property real gap: 16
    readonly property int columns: KitRules.cardColumns(width, cards.length)

    visible: cards.length > 0
    implicitHeight: 0

    // Columns and cell width are worked out here from the width now: a width change may reach
    // this before the bindings above have followed it.
    function relayout() {
        const across = Math.max(1, KitRules.cardColumns(width, cards.length))
        const cell = (width - gap * (across - 1)) / across
        let y = 0
        for (let start = 0; start < cards.length; start += across) {
            let rowHeight = 0
            for (let i = start; i < Math.min(start + across, cards.length); ++i)
                rowHeight = Math.max(rowHeight, cards[i].implicitHeight)
            for (let i = start; i < Math.min(start + across, cards.length); ++i) {
                const card = cards[i]
                card.parent = grid
                card.x = (i - start) * (cell + gap)
                card.y = y
                card.width = cell
                card.height = rowHeight
            }
            y += rowHeight + gap
        }
        implicitHeight = cards.length > 0 ? y - gap : 0
    }

    onCardsChanged: {
        for (let i = 0; i < cards.length; ++i) cards[i].implicitHeightChanged.connect(relayout)
        relayout()
    }
    onWidthChanged: relayout()
    onColumnsChanged: relayout()
    Component.onCompleted: relayout()
}
