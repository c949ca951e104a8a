import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu
import Quorvel.Orders

// A dish's choices before it joins the order: one card per choice, a note for the kitchen and
// the final price. Closes with the picked options and the note, or nothing on Cancel.
AppDialogFrame {
    id: dialog
    property var dish
    property var category

    title: choices.title
    message: choices.description
    frameWidth: 720
    note: choices.loading ? choices.loadingText : ""
    actions: [cancelAction, addAction]

    DishChoicesModel {
        id: choices
        dish: dialog.dish
        category: dialog.category
    }

    AppAction {
        id: cancelAction
        label: KitTexts.cancel
        kind: AppAction.Dismiss
        handler: function() { dialog.finish() }
    }
    AppAction {
        id: addAction
        label: choices.addLabel
        kind: AppAction.Main
        submitsForm: true
        handler: choices.loading ? null : function() {
            const answer = choices.result(noteField.text)
            if (answer !== undefined && answer !== null) dialog.finish(answer)
        }
    }

    Row {
        spacing: 4
        Text {
            text: choices.basePriceLabel
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.muted
        }
        PriceText { amount: choices.basePrice; font.pixelSize: 14; font.weight: Font.DemiBold }
    }
    Row {
        visible: choices.loading
        spacing: 8
        AppSpinner { size: 18 }
        Text {
            text: choices.loadingText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.muted
        }
    }
    Repeater {
        model: [choices.choicesError, choices.categoryError, choices.missingError]
        Text {
            required property string modelData
            visible: modelData.length > 0
            width: parent ? parent.width : 0
            text: modelData
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.risky
        }
    }
    // The cards and the note scroll; the final price stays under them.
    AppScrollArea {
        id: cardScroller
        width: parent ? parent.width : 0
        height: Math.min(cardColumn.height, Math.max(160, dialog.windowHeight - 420))
        contentWidth: width
        contentHeight: cardColumn.height
        interactive: contentHeight > height
        Column {
            id: cardColumn
            width: cardScroller.width - (cardScroller.interactive ? 12 : 0)
            spacing: 14
            Repeater {
                model: choices.cards
                ChoiceCard {
                    id: choiceCard
                    required property string key
                    required property string choiceId
                    required choice
                    required picked
                    required ownPrices
                    objectName: key
                    width: cardColumn.width // qmllint disable unqualified
                    onPicksEdited: function(picks) { choices.setPicks(choiceCard.choiceId, picks) }
                }
            }
            AppField {
                width: parent.width
                label: choices.noteLabel
                liveError: choices.noteError(noteField.text)
                TextArea {
                    id: noteField
                    width: parent.width
                    height: Math.min(Math.max(implicitHeight, 48), 3 * 20 + 24)
                    placeholderText: choices.noteHint
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    background: Rectangle {
                        radius: 12
                        border.width: 1
                        border.color: AppTheme.outline
                    }
                }
            }
        }
    }
    Rectangle {
        width: parent ? parent.width : 0
        height: 64
        radius: 14
        color: "#F3F4F6"
        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: choices.finalPriceLabel
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: AppTheme.ink
        }
        PriceText {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            amount: choices.unitPrice
            font.pixelSize: 24
            font.weight: Font.Bold
        }
    }
}
