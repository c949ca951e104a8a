import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// The restaurant's name, the signed-in person's name and e-mail, and a summary of the business
// and tax settings, with "Edit" for the Business & Tax editor.
Rectangle {
    id: card
    required property SettingsScreenModel settings
    readonly property bool inRow: settings.chipsInRow(width)
    readonly property int chipCount: (settings.nameShown ? 1 : 0) + (settings.accountEmail.length > 0 ? 1 : 0)

    implicitHeight: column.implicitHeight + 32
    radius: 20
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    component IdentityChip: Rectangle {
        id: chip
        property string icon: ""
        property string label: ""
        property string value: ""
        property bool changeable: false
        property string changeLabel: ""
        signal changePressed()
        width: Math.min(220, chipRow.implicitWidth + 24)
        height: 52
        radius: 12
        color: AppTheme.lightPanel
        Row {
            id: chipRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: chip.icon; size: 18; color: AppTheme.muted }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text { text: chip.label; font.family: AppTheme.fontFamily; font.pixelSize: 11; color: AppTheme.muted }
                Text {
                    width: Math.min(implicitWidth, 220 - 24 - 26 - (chip.changeable ? 40 : 0))
                    text: chip.value
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold
                    color: AppTheme.ink
                }
            }
            ToolButton {
                visible: chip.changeable
                width: visible ? 32 : 0; height: 32
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: chip.changeLabel
                contentItem: AppIcon { name: "edit"; size: 16; color: AppTheme.ink }
                onClicked: chip.changePressed()
            }
        }
    }

    Column {
        id: column
        x: 16; y: 16
        width: card.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: 44
            Rectangle {
                id: tile
                width: 44; height: 44
                radius: 12
                color: AppTheme.actionIconSurface
                AppIcon { anchors.centerIn: parent; name: "business"; size: 22; color: AppTheme.iconTileInk }
            }
            Column {
                x: tile.width + 12
                width: parent.width - x - editLink.width - 8
                anchors.verticalCenter: parent.verticalCenter
                AsyncText {
                    width: parent.width
                    fact: card.settings.businessName
                    what: card.settings.texts.businessNameWhat
                    font.pixelSize: 16; font.weight: Font.Bold
                }
                Text {
                    text: card.settings.texts.accountLine
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                    color: AppTheme.muted
                }
            }
            AppLink {
                id: editLink
                objectName: "editBusinessLink"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: card.settings.texts.edit
                handler: function() { card.settings.editBusiness() }
            }
        }

        Flow {
            id: body
            width: parent.width
            spacing: 10
            IdentityChip {
                visible: card.settings.nameShown
                icon: "person"
                label: card.settings.texts.name
                value: card.settings.nameValue
                changeable: card.settings.canChangeName
                changeLabel: card.settings.texts.changeName
                onChangePressed: card.settings.changeOwnName()
            }
            IdentityChip {
                visible: card.settings.accountEmail.length > 0
                icon: "mail"
                label: card.settings.texts.email
                value: card.settings.accountEmail
            }
            Rectangle {
                visible: summaryText.text.length > 0
                width: card.inRow && card.chipCount > 0 ? Math.max(120, body.width - card.chipCount * 230) : body.width
                height: summaryText.implicitHeight + 20
                radius: 12
                color: AppTheme.lightPanel
                Text {
                    id: summaryText
                    x: 12; y: 10
                    width: parent.width - 24
                    text: card.settings.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.ink
                }
            }
        }
    }
}
