import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.TableService

// One order of a table's visit: when it was sent (or voided), its total, its lines and note,
// and Void for an order that was sent and not yet paid.
Rectangle {
    id: card
    property string headerText: ""
    property real amount: 0
    property string linesText: ""
    property string noteText: ""
    property bool isVoided: false
    property bool offersVoid: false
    property string questionTitle: ""
    property string questionMessage: ""
    property string questionConfirm: ""
    property string voidHint: ""
    property string voidLabel: ""
    signal voidConfirmed(string reason)

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    AppAction {
        id: voidAction
        label: card.voidLabel
        icon: "block"
        kind: AppAction.Risky
        risk: AppRiskConfirm {
            title: card.questionTitle
            message: card.questionMessage
            confirmLabel: card.questionConfirm
            icon: "block"
        }
        reason: AppRiskReason { hint: card.voidHint }
        onConfirmed: function(reason) { card.voidConfirmed(reason) }
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: card.headerText
                textFormat: Text.PlainText
                // Beside the card's pill on a narrow window the time goes to a second line.
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.strikeout: card.isVoided
                color: card.isVoided ? AppTheme.muted : AppTheme.ink
            }
            PriceText {
                amount: card.amount
                font.weight: Font.DemiBold
                font.strikeout: card.isVoided
                color: card.isVoided ? AppTheme.muted : AppTheme.ink
            }
            AppActionBar {
                visible: card.offersVoid
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
                size: AppActionBarModel.Compact
                actions: [voidAction]
            }
        }
        Text {
            Layout.fillWidth: true
            text: card.linesText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.ink
        }
        Text {
            visible: card.noteText.length > 0
            Layout.fillWidth: true
            text: card.noteText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.italic: true
            font.strikeout: card.isVoided
            color: AppTheme.muted
        }
    }
}
