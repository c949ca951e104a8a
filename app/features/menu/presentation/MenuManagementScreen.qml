import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// "/menu-management": the Dishes, Categories and Choices tabs. The tabs' view models live as
// long as the page, so switching tabs keeps what each one holds.
Item {
    id: screen
    readonly property MenuManagementModel model: pageModel

    // The page as the import flow's context: the flow stops when the page has gone.
    signal importMenuAsked(Item page)

    MenuManagementModel {
        id: pageModel
        onImportMenuAsked: screen.importMenuAsked(screen)
    }

    TabBar {
        id: tabs
        objectName: "menuTabs"
        x: 24; y: 16
        width: Math.min(implicitWidth, screen.width - 48)
        currentIndex: pageModel.currentTab
        background: Item {}
        onCurrentIndexChanged: pageModel.currentTab = currentIndex
        Repeater {
            model: pageModel.tabTitles
            delegate: TabButton {
                id: tabButton
                required property string modelData
                required property int index
                objectName: "menuTab" + index
                width: implicitWidth + 24
                text: modelData
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                contentItem: Text {
                    text: tabButton.text
                    font: tabButton.font
                    color: tabButton.checked ? AppTheme.teal : AppTheme.muted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {
                    Rectangle {
                        visible: tabButton.checked
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: AppTheme.teal
                    }
                }
            }
        }
    }

    // The tabs' pages, the current one shown. Each tab is made at the pages' size (bound in its
    // component, so its first layout is its last): a tab made at no width would build its narrow
    // rows and panes first and throw them away once the width came.
    Item {
        id: pages
        objectName: "menuTabPages"
        x: 24
        y: tabs.y + tabs.height + 16
        width: screen.width - 48
        height: screen.height - y
        TabPage {
            index: 0
            sourceComponent: Component { MenuDishesTab { width: pages.width; height: pages.height; page: pageModel; tab: pageModel.dishes } } // qmllint disable unqualified
        }
        TabPage {
            index: 1
            sourceComponent: Component { MenuCategoriesTab { width: pages.width; height: pages.height; page: pageModel; tab: pageModel.categories } } // qmllint disable unqualified
        }
        TabPage {
            index: 2
            sourceComponent: Component { MenuChoicesTab { width: pages.width; height: pages.height; page: pageModel; tab: pageModel.choices } } // qmllint disable unqualified
        }
    }

    // Tabs are made from the page's first frame on, so a tab chosen before it is drawn (a page
    // opened on another tab) is the only one made.
    FirstFrameGate {
        id: firstFrame
    }

    // A tab is built the first time it shows with a width and kept from then on: the page opens
    // at the cost of the tab in view alone (a hidden tab's lists would grow it with the menu), and
    // what a tab holds lives in its view model either way.
    component TabPage: Loader {
        required property int index
        readonly property bool current: pageModel.currentTab === index // qmllint disable unqualified
        readonly property bool wanted: current && firstFrame.open && pages.width > 0 // qmllint disable unqualified
        property bool opened: false
        anchors.fill: parent
        visible: current
        active: opened || wanted
        onWantedChanged: if (wanted) opened = true
    }
}
