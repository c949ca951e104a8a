import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The menu actions button: a gear that opens Import, Restore and Delete as the member may.
AbstractButton {
    id: button
    required property MenuManagementModel page
    required property MenuDishesTabModel tab

    // Made when first opened: most visits to the page open none.
    property AppMenu actionsMenu: null

    objectName: "menuActionsButton"
    width: 52
    height: 52
    // The tip gives way to the menu it opens, so it never stands over the entries.
    ToolTip.visible: hovered && !(button.actionsMenu && button.actionsMenu.visible)
    ToolTip.text: page.menuActionsTip
    background: Rectangle {
        radius: 16
        color: button.hovered ? AppTheme.lightPanel : AppTheme.surface
        border.width: 1
        border.color: AppTheme.outline
    }
    contentItem: AppIcon { name: "settings"; size: 22; color: AppTheme.ink }
    onClicked: {
        if (!button.actionsMenu) button.actionsMenu = actionsMenuComponent.createObject(button) as AppMenu
        button.actionsMenu.open()
    }

    Component {
        id: actionsMenuComponent
        AppMenu {
            id: menu
            y: button.height // qmllint disable unqualified
            Instantiator {
                model: button.tab.menuActions // qmllint disable unqualified
                onObjectAdded: function(index, object) { menu.insertItem(index, object) }
                onObjectRemoved: function(index, object) { menu.removeItem(object) }
                delegate: AppMenuItem {
                    id: entry
                    required property string value
                    required property string title
                    required property string iconName
                    required property bool danger
                    objectName: "menuAction-" + value
                    contentItem: Row {
                        spacing: 12
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.iconName
                            size: 20
                            color: entry.danger ? "#8E3434" : AppTheme.ink
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.title
                            font.family: AppTheme.fontFamily; font.pixelSize: 15
                            color: entry.danger ? "#8E3434" : AppTheme.ink
                        }
                    }
                    onTriggered: button.page.runMenuAction(entry.value) // qmllint disable unqualified
                }
            }
        }
    }
}
