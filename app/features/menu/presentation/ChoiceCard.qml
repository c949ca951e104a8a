import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// One choice of a dish as the waiter asks it: its name (marked when it must be asked), the hint
// of its pick, radio rows for a pick-one choice or check rows for the others, and its problem
// once the form was submitted. The ordering screen's dish choices dialog asks with it; the choice
// editor shows it as its live preview.
AppField {
    id: card
    // The choice (MenuChoice), the picked answer ids and the dish's own prices (may be empty).
    property var choice
    property var picked: []
    property var ownPrices
    signal picksEdited(var picks)

    label: cardModel.label
    required: cardModel.required
    error: cardModel.problem

    ChoiceCardModel {
        id: cardModel
        choice: card.choice
        picked: card.picked
        ownPrices: card.ownPrices
    }

    Rectangle {
        width: card.width
        height: rows.height + 24
        radius: 12
        color: AppTheme.surface
        border.width: 1
        border.color: card.shownError.length > 0 ? AppTheme.risky : AppTheme.outline
        Column {
            id: rows
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 2
            Text {
                width: parent.width
                text: cardModel.hint
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.muted
            }
            Repeater {
                model: cardModel.rows
                Item {
                    id: row
                    required property string key
                    required property string answerId
                    required property string name
                    required property double price
                    required property bool showsPrice
                    required property bool checked
                    objectName: key
                    width: rows.width // qmllint disable unqualified
                    height: Math.max(40, answerName.implicitHeight + 12)
                    AppIcon {
                        id: mark
                        anchors.verticalCenter: parent.verticalCenter
                        name: cardModel.radio ? (row.checked ? "radio_checked" : "radio_unchecked") // qmllint disable unqualified
                                              : (row.checked ? "check_box" : "check_box_blank")
                        size: 22
                        color: row.checked ? AppTheme.teal : AppTheme.muted
                    }
                    Text {
                        id: answerName
                        x: mark.width + 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - (answerPrice.visible ? answerPrice.implicitWidth + 8 : 0)
                        text: row.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: AppTheme.ink
                    }
                    PriceText {
                        id: answerPrice
                        visible: row.showsPrice
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        amount: row.price
                        showPlus: true
                        font.pixelSize: 13
                        color: AppTheme.muted
                    }
                    TapHandler {
                        onTapped: card.picksEdited(cardModel.tapped(row.answerId, !row.checked)) // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
