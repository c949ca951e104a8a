import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The categories as rows with their drag handles, the Uncategorized row and the drag hint. A
// row moves only by its handle; where it lands is the tab's decision.
ListView {
    id: list
    required property MenuMasterDetail master
    required property MenuCategoriesTabModel tab
    property int dragFrom: -1
    property int dragTo: -1

    clip: true
    spacing: 10
    boundsBehavior: Flickable.StopAtBounds
    model: tab.rows
    ScrollBar.vertical: AppScrollBar {}

    header: Item {
        width: list.width // qmllint disable unqualified
        height: list.count === 0 ? emptyText.implicitHeight + 10 : 0 // qmllint disable unqualified
        Text {
            id: emptyText
            visible: list.count === 0 // qmllint disable unqualified
            text: MenuTexts.noCategories
            font.family: AppTheme.fontFamily; font.pixelSize: 14
            color: AppTheme.muted
        }
    }

    delegate: Item {
        id: slot
        required property string key
        required property string slotKey
        required property string categoryId
        required property string name
        required property string subtitle
        required property color colour
        required property bool selected
        required property int index
        objectName: slotKey
        width: list.width // qmllint disable unqualified
        height: row.height
        MenuListRow {
            id: row
            objectName: slot.key
            width: parent.width
            master: list.master // qmllint disable unqualified
            title: slot.name
            subtitle: slot.subtitle
            selected: slot.selected
            accent: slot.colour
            onTapped: list.tab.select(slot.categoryId) // qmllint disable unqualified
            leading: [
                Item {
                    visible: list.tab.reorderAllowed // qmllint disable unqualified
                    width: visible ? 28 : 0
                    height: 28
                    AppIcon { anchors.centerIn: parent; name: "drag_handle"; size: 22; color: AppTheme.muted }
                    DragHandler {
                        target: null
                        yAxis.enabled: true
                        xAxis.enabled: false
                        onActiveChanged: {
                            if (active) {
                                list.dragFrom = slot.index // qmllint disable unqualified
                                list.dragTo = slot.index
                            } else if (list.dragFrom >= 0) {
                                const from = list.dragFrom
                                const to = list.dragTo
                                list.dragFrom = -1
                                list.tab.drop(from, to)
                            }
                        }
                        onTranslationChanged: {
                            const step = slot.height + list.spacing
                            const moved = Math.round(translation.y / step)
                            list.dragTo = Math.max(0, Math.min(list.count - 1, slot.index + moved))
                        }
                    }
                },
                MenuColourDot { anchors.verticalCenter: parent ? parent.verticalCenter : undefined; colour: slot.colour }
            ]
        }
    }

    footer: Column {
        width: list.width // qmllint disable unqualified
        topPadding: 10
        spacing: 10
        Rectangle {
            visible: list.tab.showsUncategorized // qmllint disable unqualified
            x: 16
            width: parent.width - 32 - (list.master.place === 0 ? 18 : 0) // qmllint disable unqualified
            height: 1
            color: AppTheme.outline
        }
        MenuListRow {
            objectName: "category-row-uncategorized"
            visible: list.tab.showsUncategorized // qmllint disable unqualified
            width: parent.width
            master: list.master // qmllint disable unqualified
            title: list.tab.uncategorizedTitle // qmllint disable unqualified
            subtitle: list.tab.uncategorizedSubtitle // qmllint disable unqualified
            selected: list.tab.uncategorizedSelected // qmllint disable unqualified
            accent: "#64748B"
            onTapped: list.tab.selectUncategorized() // qmllint disable unqualified
        }
        Row {
            visible: list.tab.reorderAllowed // qmllint disable unqualified
            topPadding: 2
            spacing: 4
            Text { text: list.tab.dragHint[0]; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted } // qmllint disable unqualified
            AppIcon { name: "drag_handle"; size: 16; color: AppTheme.muted }
            Text { text: list.tab.dragHint[1]; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted } // qmllint disable unqualified
        }
    }
}
