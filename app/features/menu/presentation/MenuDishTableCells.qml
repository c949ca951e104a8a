import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// One dish's line of the dish table: name with its choices, category, price, status and the
// pencil, each at its cell of `cellEdges` (MenuDishesTab's x and width pairs), centred on the
// line.
Item {
    id: cells
    required property var cellEdges
    required property MenuDishesTabModel tab
    required property MenuManagementModel page
    required property var dish

    Column {
        x: cells.cellEdges[0]
        y: Math.round((cells.height - height) / 2)
        width: cells.cellEdges[1]
        Text {
            width: parent.width
            text: cells.dish.name
            textFormat: Text.PlainText
            // A dish's name: one line, cut with an ellipsis.
            readonly property bool elideAllowed: true
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.Bold
            color: AppTheme.ink
        }
        Text {
            visible: cells.dish.choicesText.length > 0
            text: cells.dish.choicesText
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: AppTheme.muted
        }
    }
    Text {
        x: cells.cellEdges[2]
        y: Math.round((cells.height - height) / 2)
        width: cells.cellEdges[3]
        text: cells.dish.category
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily; font.pixelSize: 14
        color: AppTheme.ink
    }
    PriceText {
        x: cells.cellEdges[4]
        width: cells.cellEdges[5]
        anchors.verticalCenter: parent.verticalCenter
        amount: cells.dish.price
    }
    MenuStatusPill {
        x: cells.cellEdges[6]
        anchors.verticalCenter: parent.verticalCenter
        available: cells.dish.available
        text: cells.dish.statusText
    }
    MenuEditDishButton {
        visible: cells.tab.editable
        x: cells.cellEdges[8] + (cells.cellEdges[9] - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        dishId: cells.dish.dishId
        onEditRequested: function(id) { cells.page.openDishEditor(id) }
    }
}
