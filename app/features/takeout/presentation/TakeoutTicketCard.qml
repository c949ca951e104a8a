import QtQuick
import Quorvel.Kit
import Quorvel.Takeout

// One takeout ticket as its view model describes it (`card`); a tap anywhere toggles the bill.
Rectangle {
    id: root
    property var card: ({})
    signal toggled()
    signal moved(int target)
    signal voided(string reason)

    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: AppTheme.surface
    border.color: AppTheme.outline

    TapHandler { onTapped: root.toggled() }

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(badge.height, name.implicitHeight, total.implicitHeight)
            Rectangle {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 6
                radius: 8
                color: AppTheme.tintOf(AppTheme.teal)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.card.badge
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: AppTheme.textOnTint(AppTheme.teal)
                }
            }
            Text {
                id: name
                anchors.left: badge.right
                anchors.leftMargin: 8
                anchors.right: total.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.card.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.ink
            }
            Text {
                id: total
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.card.total
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.ink
            }
        }
        Text {
            width: parent.width
            text: root.card.summary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.muted
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: root.card.phone
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.muted
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: root.card.address
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.muted
        }
        Repeater {
            model: root.card.lines
            Column {
                id: ticketLine
                required property var modelData
                width: column.width // qmllint disable unqualified
                spacing: 2
                Text {
                    width: parent.width
                    text: ticketLine.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.ink
                }
                OrderLineDetails {
                    visible: ticketLine.modelData.options.length > 0 || modelData.note.length > 0
                    x: 16
                    width: parent.width - 16
                    options: ticketLine.modelData.options
                    note: ticketLine.modelData.note
                }
            }
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: root.card.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.italic: true
            color: AppTheme.ink
        }
        BillBreakdown {
            visible: root.card.expanded === true
            width: parent.width
            rows: root.card.breakdown
            textSize: 12
        }
        // Void, as a risky icon button, starts the line of the moves: it never stands alone on
        // a line above them when the card is too narrow for three labelled buttons.
        Item {
            visible: root.card.canVoid === true
            width: parent.width
            height: Math.max(voidBar.implicitHeight, moveBar.y + moveBar.implicitHeight)
            AppActionBar {
                id: voidBar
                objectName: "ticketVoid"
                width: implicitWidth
                size: AppActionBarModel.Icons
                actions: [voidAction]
            }
            AppActionBar {
                id: moveBar
                objectName: "ticketActions"
                x: voidBar.width + 8
                // The first line of moves centred on the icon button.
                y: Math.max(0, (voidBar.implicitHeight - moveBar.model.minHeight(AppActionBarModel.Compact)) / 2)
                width: parent.width - x
                size: AppActionBarModel.Compact
                alignment: Qt.AlignRight
                actions: root.card.secondaryLabel.length > 0 ? [backAction, primaryAction] : [primaryAction]
            }
        }
    }

    AppAction {
        id: voidAction
        label: root.card.voidLabel || ""
        kind: AppAction.Risky
        icon: "block"
        risk: AppRiskConfirm {
            title: root.card.voidTitle || ""
            message: root.card.voidMessage || ""
            confirmLabel: root.card.voidConfirm || ""
            icon: root.card.voidIcon || ""
        }
        reason: AppRiskReason {
            hint: root.card.voidHint || ""
            notice: root.card.voidNotice || ""
        }
        onConfirmed: (reason) => root.voided(reason)
    }
    AppAction {
        id: backAction
        label: root.card.secondaryLabel
        kind: AppAction.Action
        icon: "undo"
        handler: function() { root.moved(root.card.secondaryTarget) }
    }
    AppAction {
        id: primaryAction
        label: root.card.primaryLabel
        kind: AppAction.Main
        handler: function() { root.moved(root.card.primaryTarget) }
    }
}
