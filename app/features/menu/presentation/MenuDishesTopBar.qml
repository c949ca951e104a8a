import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The search field and the editing controls: one row from 620 px, else two lines.
Item {
    id: bar
    required property MenuManagementModel page
    required property MenuDishesTabModel tab
    required property AppAction addAction
    readonly property bool oneRow: tab.topBarInOneRow(width)

    implicitHeight: oneRow ? Math.max(search.height, controls.height)
                           : search.height + (controls.visible ? 12 + controls.height : 0)

    AppTextField {
        id: search
        objectName: "menuDishSearch"
        width: bar.oneRow ? bar.width - (controls.visible ? controls.width + 16 : 0) : bar.width
        text: bar.tab.search
        placeholderText: bar.tab.searchHint
        leftPadding: 42
        onTextEdited: bar.tab.setSearch(text)
        AppIcon { x: 14; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppTheme.muted }
    }

    Row {
        id: controls
        objectName: "menuEditControls"
        visible: bar.tab.editable
        x: bar.oneRow ? bar.width - width : 0
        y: bar.oneRow ? 0 : search.height + 12
        width: bar.oneRow ? implicitWidth : bar.width
        spacing: 12
        AppActionBar {
            width: bar.oneRow ? implicitWidth : controls.width - actions.width - 12
            anchors.verticalCenter: parent.verticalCenter
            alignment: bar.oneRow ? Qt.AlignRight : Qt.AlignLeft
            actions: [bar.addAction]
        }
        MenuActionsButton {
            id: actions
            page: bar.page
            tab: bar.tab
        }
    }
}
