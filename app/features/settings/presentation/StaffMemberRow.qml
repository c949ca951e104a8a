import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// One member: initial, name, e-mail and standing note, the role chip, the status dot and the
// account menu. Takes a row of StaffTabModel.members.
Rectangle {
    id: memberRow
    required property var row
    property string accountLabel: ""
    signal actionPicked(int action)
    signal chipPressed()

    implicitHeight: Math.max(64, texts.implicitHeight + 20)
    radius: 14
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Rectangle {
        id: square
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 38; height: 38
        radius: 10
        color: memberRow.row.tint
        Text {
            anchors.centerIn: parent
            text: memberRow.row.initial
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold
            color: memberRow.row.ink
        }
    }
    Column {
        id: texts
        x: square.x + square.width + 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, chip.x - x - 10)
        spacing: 2
        Text {
            width: parent.width
            text: memberRow.row.shownName
            textFormat: Text.PlainText
            // A long name wraps: two staff whose names start alike must be told apart.
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
            color: AppTheme.ink
        }
        Text {
            visible: memberRow.row.secondLine.length > 0
            width: parent.width
            text: memberRow.row.secondLine
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: AppTheme.muted
        }
        Text {
            visible: memberRow.row.note.length > 0
            width: parent.width
            text: memberRow.row.note
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: "#B45309"
        }
    }
    Rectangle {
        id: chip
        anchors.right: dot.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(120, chipLabel.implicitWidth + (arrow.visible ? arrow.width : 0) + 20)
        height: 28
        radius: 14
        color: memberRow.row.tint
        Text {
            id: chipLabel
            x: 10
            width: chip.width - 20 - (arrow.visible ? arrow.width : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: memberRow.row.chip
            textFormat: Text.PlainText
            // The chip is at most 120 wide: a longer role name is cut.
            readonly property bool elideAllowed: true
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
            color: memberRow.row.ink
        }
        AppIcon {
            id: arrow
            visible: memberRow.row.chipPicksRole
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"; size: 18; color: memberRow.row.ink
        }
        TapHandler {
            enabled: memberRow.row.chipPicksRole
            onTapped: memberRow.chipPressed()
        }
    }
    Rectangle {
        id: dot
        anchors.right: menuButton.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 10; height: 10; radius: 5
        color: memberRow.row.active ? "#15803D" : "#9CA3AF"
    }
    ToolButton {
        id: menuButton
        objectName: "memberMenu"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: memberRow.row.actions.length > 0 ? 40 : 0
        height: 40
        visible: memberRow.row.actions.length > 0
        ToolTip.visible: hovered && !accountMenu.visible
        ToolTip.text: memberRow.accountLabel
        contentItem: AppIcon { name: "more_vert"; size: 20; color: AppTheme.ink }
        onClicked: accountMenu.open()
        AppMenu {
            id: accountMenu
            x: menuButton.width - width
            y: menuButton.height
            Instantiator {
                model: memberRow.row.actions
                onObjectAdded: function(index, object) { accountMenu.insertItem(index, object) }
                onObjectRemoved: function(index, object) { accountMenu.removeItem(object) }
                delegate: AppMenuItem {
                    id: entry
                    required property var modelData
                    text: entry.modelData.title
                    detail: entry.modelData.detail
                    onTriggered: memberRow.actionPicked(entry.modelData.action) // qmllint disable unqualified
                }
            }
        }
    }
}
