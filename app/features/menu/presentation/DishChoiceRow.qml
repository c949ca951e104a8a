import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// One choice the dish asks, from its category or its own (with a drag handle and Remove), and
// its answers with Set Own Price or Use Default Price.
Rectangle {
    id: card
    property string key: ""
    // "category" or "own".
    property string kind: ""
    property string choiceId: ""
    property string title: ""
    property string summary: ""
    property string usage: ""
    property bool missing: false
    // {answerId, name, hasOwn, ownPrice, defaultPrice} per answer.
    property var answers: []
    property DishEditorModel editor: null
    property Item context: null
    // The row's place among the dish's own choices (own rows only).
    property int ownIndex: -1
    property real rowHeightHint: height
    readonly property bool own: kind === "own"

    objectName: "dish-choice-" + key
    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 12
    color: "white"
    border.width: missing ? 2 : 1
    border.color: missing ? "#A64F4F" : AppTheme.outline

    BusinessCurrency {
        id: currency
        view: card
    }

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        Row {
            width: parent.width
            spacing: 8
            AppIcon {
                id: handle
                visible: card.own
                anchors.verticalCenter: parent.verticalCenter
                name: "drag_handle"
                size: 20
                color: AppTheme.muted
                DragHandler {
                    id: drag
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onActiveChanged: {
                        if (active || !card.editor) return
                        const steps = Math.round(translation.y / Math.max(1, card.rowHeightHint))
                        if (steps !== 0) card.editor.moveChoice(card.ownIndex, card.ownIndex + steps)
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (card.own ? handle.width + removeLink.width + 16 : 0)
                Text {
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                    color: AppTheme.ink
                }
                Text {
                    visible: text.length > 0
                    width: parent.width
                    text: card.summary
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.muted
                }
                Text {
                    visible: text.length > 0
                    width: parent.width
                    text: card.usage
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.teal
                }
            }
            AppLink {
                id: removeLink
                visible: card.own
                anchors.verticalCenter: parent.verticalCenter
                label: MenuTexts.remove
                iconName: "delete"
                handler: function() { card.editor.askRemoveChoice(card.context, card.choiceId) }
            }
        }
        Repeater {
            model: card.answers
            Item {
                id: answer
                required property var modelData
                objectName: "dish-answer-" + modelData.answerId
                x: 16
                width: column.width - 16 // qmllint disable unqualified
                height: Math.max(40, answerRow.implicitHeight)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - answerRow.width - 8
                    text: answer.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: AppTheme.ink
                }
                Row {
                    id: answerRow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    // The own price beside the default, else the default: one text over the
                    // card's currency, as a card shows many answers.
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: answer.modelData.hasOwn
                              ? KitRules.ownPriceLine(currency.state, currency.symbol, answer.modelData.ownPrice, answer.modelData.defaultPrice)
                              : KitRules.priceLine(currency.state, currency.symbol, answer.modelData.defaultPrice, true)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySize
                        font.weight: answer.modelData.hasOwn ? Font.DemiBold : Font.Normal
                    }
                    AppLink {
                        anchors.verticalCenter: parent.verticalCenter
                        label: answer.modelData.hasOwn ? "Use Default Price" : "Set Own Price"
                        iconName: answer.modelData.hasOwn ? "undo" : "sell"
                        handler: function() {
                            if (answer.modelData.hasOwn)
                                card.editor.askUseDefaultPrice(card.context, card.choiceId, answer.modelData.answerId)
                            else
                                card.editor.askOwnPrice(card.context, card.choiceId, answer.modelData.answerId)
                        }
                    }
                }
            }
        }
    }
}
