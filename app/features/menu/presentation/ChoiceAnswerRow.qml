import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// One answer of the choice editor: its name, its extra charge, the remove button and, for a
// "Just one" choice, whether it is picked already.
Column {
    id: row
    property ChoiceEditorModel editor: null
    property string answerId: ""
    property bool first: false
    property bool narrow: false
    property string currencySymbol: ""
    readonly property int revision: editor ? editor.revision : 0

    objectName: "choice-answer-row-" + answerId
    spacing: 8

    Item {
        width: row.width
        implicitHeight: row.narrow ? nameField.implicitHeight + 8 + chargeField.implicitHeight
                                   : Math.max(nameField.implicitHeight, chargeField.implicitHeight)
        height: implicitHeight

        AppField {
            id: nameField
            width: row.narrow ? row.width - removeButton.width - 4 : (row.width - 16 - removeButton.width) * 3 / 5
            label: MenuTexts.answer
            required: row.first
            error: row.first && row.editor ? (row.revision, row.editor.answersMissing) : ""
            liveError: row.editor ? (row.revision, row.editor.answerDuplicate(row.answerId)) : ""
            AppTextField {
                objectName: "choice-answer-name-" + row.answerId
                maximumLength: FieldLengths.choiceAnswer
                width: parent.width
                hasError: nameField.shownError.length > 0
                Component.onCompleted: text = row.editor ? row.editor.answerName(row.answerId) : ""
                onTextEdited: row.editor.setAnswerName(row.answerId, text)
            }
        }
        AppField {
            id: chargeField
            x: row.narrow ? 0 : nameField.width + 12
            y: row.narrow ? nameField.height + 8 : 0
            width: row.narrow ? row.width : (row.width - 16 - removeButton.width) * 2 / 5
            label: MenuTexts.extraCharge
            liveError: row.editor ? (row.revision, row.editor.answerChargeError(row.answerId)) : ""
            AppTextField {
                objectName: "choice-answer-charge-" + row.answerId
                width: parent.width
                placeholderText: MenuTexts.noneLabel
                leftPadding: 14 + symbol.implicitWidth + (symbol.text.length > 0 ? 4 : 0)
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                hasError: chargeField.shownError.length > 0
                Component.onCompleted: text = row.editor ? row.editor.answerChargeText(row.answerId) : ""
                onTextEdited: row.editor.setAnswerCharge(row.answerId, text)
                Text {
                    id: symbol
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.currencySymbol
                    textFormat: Text.PlainText
                    font: parent.font
                    color: AppTheme.muted
                }
            }
        }
        MenuIconButton {
            id: removeButton
            x: row.width - width
            y: nameField.height - height
            iconName: "delete"
            tooltip: MenuTexts.removeAnswer
            risky: true
            onClicked: row.editor.removeAnswer(row.answerId)
        }
    }

    CheckBox {
        objectName: "choice-answer-default-" + row.answerId
        visible: row.editor !== null && row.editor.pick === 0
        text: MenuTexts.preselectedHint
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        checkable: false
        checked: row.editor ? (row.revision, row.editor.answerIsDefault(row.answerId)) : false
        onClicked: row.editor.setAnswerDefault(row.answerId, !checked)
    }
}
