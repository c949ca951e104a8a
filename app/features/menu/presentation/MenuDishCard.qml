import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// A dish as a card, below 860 px: name and category with the status, the choices, the price.
Rectangle {
    id: card
    required property MenuDishesTabModel tab
    required property MenuManagementModel page
    required property var dish

    height: body.height + 28
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Column {
        id: body
        x: 16; y: 14
        width: card.width - 32
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(names.height, pill.height)
            Column {
                id: names
                width: parent.width - pill.width - 12
                Text {
                    width: parent.width
                    text: card.dish.name
                    textFormat: Text.PlainText
                    // A dish's name: one line, cut with an ellipsis.
                    readonly property bool elideAllowed: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.Bold
                    color: AppTheme.ink
                }
                Text {
                    width: parent.width
                    text: card.dish.category
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
            }
            MenuStatusPill {
                id: pill
                anchors.right: parent.right
                available: card.dish.available
                text: card.dish.statusText
            }
        }
        Text {
            visible: card.dish.choicesText.length > 0
            text: card.dish.choicesText
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: AppTheme.muted
        }
        Item {
            width: parent.width
            height: Math.max(price.height, edit.visible ? edit.height : 0)
            PriceText {
                id: price
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                amount: card.dish.price
                font.weight: Font.DemiBold
            }
            MenuEditDishButton {
                id: edit
                visible: card.tab.editable
                anchors.right: parent.right
                dishId: card.dish.dishId
                onEditRequested: function(id) { card.page.openDishEditor(id) }
            }
        }
    }
}
