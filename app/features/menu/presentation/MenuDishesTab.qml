import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The Dishes tab: one lazy list whose header carries the search, the editing controls and the
// category chips, so the tab scrolls as one. A table from 860 px, cards below.
Item {
    id: root
    required property MenuManagementModel page
    required property MenuDishesTabModel tab
    readonly property bool asTable: tab.listAsTable(width)
    // The table's cells along a line, as x and width pairs from its start edge: after a 20 px
    // inset and an 8 px lead, the name, category, price and status take the shares 3, 2, 1, 1 of
    // what the 90 px pencil cell and the 12 px gaps leave; each edge on a whole pixel.
    readonly property var cellEdges: {
        const unit = (width - 20 - 8 - 90 - 5 * 12) / 7
        const edges = []
        let start = 40
        for (const share of [3, 2, 1, 1]) {
            const end = start + share * unit
            edges.push(Math.round(start), Math.round(end) - Math.round(start))
            start = end + 12
        }
        edges.push(Math.round(start), 90)
        return edges
    }

    AppAction {
        id: addItemAction
        label: root.tab.addItemText
        icon: "add"
        kind: AppAction.Main
        handler: function() { root.page.openDishEditor("") }
    }
    AppAction {
        id: addFirstItemAction
        label: root.tab.addFirstItemText
        icon: "add"
        kind: AppAction.Main
        handler: function() { root.page.openDishEditor("") }
    }

    AsyncDataView {
        anchors.fill: parent
        fact: root.tab.menuFact
        source: AsyncDataSource.Cloud
        errorTitle: root.tab.failedTitle
        onRetry: root.tab.retry()
        loaded: Component {
            ListView {
                id: list
                objectName: "menuDishList"
                width: root.width // qmllint disable unqualified
                height: root.height // qmllint disable unqualified
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.tab.rows // qmllint disable unqualified
                // No current row: a list that has one hands it the keyboard whenever the rows
                // change, which would take it from the search field in the header mid-word.
                currentIndex: -1
                // Rows for what is in view alone, none hidden ahead.
                cacheBuffer: 0
                ScrollBar.vertical: AppScrollBar {}
                header: Column {
                    width: list.width // qmllint disable unqualified
                    spacing: 0
                    MenuDishesTopBar {
                        width: parent.width
                        page: root.page // qmllint disable unqualified
                        tab: root.tab // qmllint disable unqualified
                        addAction: addItemAction // qmllint disable unqualified
                    }
                    Item { width: 1; height: 16 }
                    Flow {
                        objectName: "menuDishChips"
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: root.tab.chips // qmllint disable unqualified
                            delegate: Rectangle {
                                id: chip
                                required property string key
                                required property string label
                                required property bool selected
                                objectName: "menuChip-" + key
                                height: 34
                                width: Math.min(chipLabel.implicitWidth + 28, list.width) // qmllint disable unqualified
                                radius: 14
                                color: selected ? AppTheme.ink : AppTheme.surface
                                border.width: 1
                                border.color: selected ? AppTheme.ink : AppTheme.outline
                                Text {
                                    id: chipLabel
                                    anchors.centerIn: parent
                                    width: Math.min(implicitWidth, parent.width - 28)
                                    text: chip.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                                    color: chip.selected ? "white" : AppTheme.ink
                                }
                                TapHandler { onTapped: root.tab.selectChip(chip.key) } // qmllint disable unqualified
                            }
                        }
                    }
                    Item { width: 1; height: 24 }
                    // The table's header row, the top of its card.
                    Rectangle {
                        visible: root.asTable && !root.tab.empty // qmllint disable unqualified
                        width: parent.width
                        height: visible ? 48 : 0
                        radius: 16
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.outline
                        Rectangle { anchors.bottom: parent.bottom; x: 1; width: parent.width - 2; height: 16; color: AppTheme.surface }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.outline }
                        MenuDishTableHeader {
                            anchors.fill: parent
                            cellEdges: root.cellEdges // qmllint disable unqualified
                            titles: root.tab.headers // qmllint disable unqualified
                        }
                    }
                }
                footer: Item {
                    width: list.width // qmllint disable unqualified
                    height: emptyCard.item ? emptyCard.height + 24 : 24
                    // Made only for an empty list.
                    Loader {
                        id: emptyCard
                        width: parent.width
                        active: root.tab.empty // qmllint disable unqualified
                        sourceComponent: Rectangle {
                            height: emptyColumn.height + 64
                            radius: 16
                            color: AppTheme.surface
                            border.width: 1
                            border.color: AppTheme.outline
                            Column {
                                id: emptyColumn
                                anchors.centerIn: parent
                                spacing: 16
                                Text {
                                    objectName: "menuDishesEmpty"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: root.tab.emptyText // qmllint disable unqualified
                                    font.family: AppTheme.fontFamily; font.pixelSize: 15
                                    color: AppTheme.muted
                                }
                                AppActionBar {
                                    objectName: "menuAddFirstItem"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    visible: root.tab.editable // qmllint disable unqualified
                                    width: implicitWidth
                                    height: visible ? implicitHeight : 0
                                    actions: [addFirstItemAction] // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
                // A line of the table or a card, each made as the delegate itself.
                delegate: root.asTable ? tableLine : cardLine // qmllint disable unqualified

                Component {
                    id: tableLine
                    Rectangle {
                        id: line
                        required property int index
                        required property string dishId
                        required property string name
                        required property string choicesText
                        required property string category
                        required property real price
                        required property bool available
                        required property string statusText
                        readonly property bool last: index === list.count - 1 // qmllint disable unqualified
                        objectName: "menuDish-" + dishId
                        width: list.width // qmllint disable unqualified
                        height: 64
                        color: AppTheme.surface
                        Rectangle { width: 1; height: parent.height; color: AppTheme.outline }
                        Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: AppTheme.outline }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.outline; opacity: line.last ? 1 : 0.5 }
                        MenuDishTableCells {
                            anchors.fill: parent
                            cellEdges: root.cellEdges // qmllint disable unqualified
                            tab: root.tab // qmllint disable unqualified
                            page: root.page // qmllint disable unqualified
                            dish: line
                        }
                    }
                }
                Component {
                    id: cardLine
                    Item {
                        id: line
                        required property int index
                        required property string dishId
                        required property string name
                        required property string choicesText
                        required property string category
                        required property real price
                        required property bool available
                        required property string statusText
                        objectName: "menuDish-" + dishId
                        width: list.width // qmllint disable unqualified
                        height: card.height + 12
                        MenuDishCard {
                            id: card
                            width: parent.width
                            tab: root.tab // qmllint disable unqualified
                            page: root.page // qmllint disable unqualified
                            dish: line
                        }
                    }
                }
            }
        }
    }
}
