import QtQuick
import Quorvel.Kit
import Quorvel.MenuImport

// One choice as read: its name, how it is asked, and a chip per answer.
Column {
    id: detail
    property var choice: ({})
    spacing: 6

    // The name, with how it is asked at the right: placed by hand, as a layout costs more to make
    // for each choice than the two texts it would place.
    Item {
        width: parent.width
        height: Math.max(choiceName.height, pickText.height)
        Text {
            id: choiceName
            y: (parent.height - height) / 2
            width: parent.width - pickText.width - 8
            text: detail.choice.name || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            color: AppTheme.ink
        }
        Text {
            id: pickText
            x: Math.floor(parent.width - width)
            y: (parent.height - height) / 2
            text: detail.choice.pickText || ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.muted
        }
    }
    Flow {
        width: parent.width
        spacing: 6
        Repeater {
            model: detail.choice.answers || []
            delegate: Rectangle {
                id: answerChip
                required property var modelData
                readonly property bool isDefault: modelData.isDefault
                // The answer and its 'Default' word placed by hand, as a row would: a chip per
                // answer of every choice in view.
                readonly property real lineHeight: Math.max(answerText.height, isDefault ? defaultText.height : 0)
                radius: 12
                height: 26
                width: answerText.implicitWidth + (isDefault ? 6 + defaultText.implicitWidth : 0) + 20
                color: isDefault ? AppTheme.tintOf(AppTheme.teal) : AppTheme.surface
                border.width: 1
                border.color: isDefault ? AppTheme.teal : AppTheme.outline
                Text {
                    id: answerText
                    x: 10
                    // Where a row centred in the chip was put: centring anchors move an item of odd
                    // height half a pixel up.
                    y: (answerChip.height - (Math.floor(answerChip.lineHeight) % 2 ? answerChip.lineHeight + 1
                                                                                    : answerChip.lineHeight)) / 2
                    text: answerChip.modelData.text
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.ink
                }
                // Laid out only on the default answer: every other chip of every row would
                // shape the word only to hide it.
                Text {
                    id: defaultText
                    visible: answerChip.isDefault
                    x: answerText.x + answerText.implicitWidth + 6
                    y: answerText.y
                    text: answerChip.isDefault ? MenuImportTexts.defaultAnswer : ""
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    color: AppTheme.teal
                }
            }
        }
    }
}
