import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Menu

// One line of the dish table: the shares 3, 2, 1, 1 and a fixed 90 px at the end.
RowLayout {
    id: cells
    property bool header: false
    property var titles: []
    property MenuDishesTabModel tab: null
    property MenuManagementModel page: null
    property var dish: null

    spacing: 12
    anchors.leftMargin: 20
    anchors.rightMargin: 0

    Item { Layout.preferredWidth: 8; Layout.fillHeight: true }
    Column {
        Layout.fillWidth: true
        Layout.preferredWidth: 3
        Layout.alignment: Qt.AlignVCenter
        Text {
            width: parent.width
            text: cells.header ? cells.titles[0] : cells.dish.name
            textFormat: Text.PlainText
            // A dish's name: one line, cut with an ellipsis.
            readonly property bool elideAllowed: true
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily; font.pixelSize: cells.header ? 13 : 15
            font.weight: cells.header ? Font.DemiBold : Font.Bold
            color: cells.header ? AppTheme.muted : AppTheme.ink
        }
        Text {
            visible: !cells.header && cells.dish.choicesText.length > 0
            text: visible ? cells.dish.choicesText : ""
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: AppTheme.muted
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.preferredWidth: 2
        text: cells.header ? cells.titles[1] : cells.dish.category
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily; font.pixelSize: cells.header ? 13 : 14
        font.weight: cells.header ? Font.DemiBold : Font.Normal
        color: cells.header ? AppTheme.muted : AppTheme.ink
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        Text {
            visible: cells.header
            anchors.verticalCenter: parent.verticalCenter
            text: cells.header ? cells.titles[2] : ""
            font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
            color: AppTheme.muted
        }
        PriceText {
            visible: !cells.header
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            amount: cells.header ? 0 : cells.dish.price
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        Text {
            visible: cells.header
            anchors.verticalCenter: parent.verticalCenter
            text: cells.header ? cells.titles[3] : ""
            font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
            color: AppTheme.muted
        }
        MenuStatusPill {
            visible: !cells.header
            anchors.verticalCenter: parent.verticalCenter
            available: cells.header ? true : cells.dish.available
            text: cells.header ? "" : cells.dish.statusText
        }
    }
    Item {
        Layout.preferredWidth: 90
        Layout.fillHeight: true
        MenuEditDishButton {
            visible: !cells.header && cells.tab !== null && cells.tab.editable
            anchors.centerIn: parent
            dishId: cells.header ? "" : cells.dish.dishId
            onEditRequested: function(id) { cells.page.openDishEditor(id) }
        }
    }
}
