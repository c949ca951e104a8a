import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The categories as rows with their drag handles, the Uncategorized row and the drag hint. A
// row moves only by its handle; where it lands is the tab's decision.
ListView {
    id: list
    required property Item master
    required property MenuCategoriesTabModel tab
    property int dragFrom: -1
    property int dragTo: -1

    clip: true
    spacing: 10
    boundsBehavior: Flickable.StopAtBounds
    model: tab.rows
    ScrollBar.vertical: AppScrollBar {}

    header: Item {
        width: list.width
        height: list.count === 0 ? emptyText.implicitHeight + 10 : 0
        Text {
            id: emptyText
            visible: list.count === 0
            text: list.tab.noCategoriesText
            font.family: AppTheme.fontFamily; font.pixelSize: 14
            color: AppTheme.muted
        }
    }

    delegate: Item {
        id: slot
        required property var modelData
        required property int index
        objectName: modelData.slotKey
        width: list.width
        height: row.height
        MenuListRow {
            id: row
            objectName: slot.modelData.key
            width: parent.width
            master: list.master
            title: slot.modelData.name
            subtitle: slot.modelData.subtitle
            selected: slot.modelData.selected
            accent: slot.modelData.colour
            tap: function() { list.tab.select(slot.modelData.id) }
            leading: [
                Item {
                    visible: list.tab.reorderAllowed
                    width: visible ? 28 : 0
                    height: 28
                    AppIcon { anchors.centerIn: parent; name: "drag_handle"; size: 22; color: AppTheme.muted }
                    DragHandler {
                        target: null
                        yAxis.enabled: true
                        xAxis.enabled: false
                        onActiveChanged: {
                            if (active) {
                                list.dragFrom = slot.index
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
                MenuColourDot { anchors.verticalCenter: parent ? parent.verticalCenter : undefined; colour: slot.modelData.colour }
            ]
        }
    }

    footer: Column {
        width: list.width
        topPadding: 10
        spacing: 10
        Rectangle {
            visible: list.tab.showsUncategorized
            x: 16
            width: parent.width - 32 - (list.master.place === 0 ? 18 : 0)
            height: 1
            color: AppTheme.outline
        }
        MenuListRow {
            objectName: "category-row-uncategorized"
            visible: list.tab.showsUncategorized
            width: parent.width
            master: list.master
            title: list.tab.uncategorizedTitle
            subtitle: list.tab.uncategorizedSubtitle
            selected: list.tab.uncategorizedSelected
            accent: "#64748B"
            tap: function() { list.tab.selectUncategorized() }
        }
        Row {
            visible: list.tab.reorderAllowed
            topPadding: 2
            spacing: 4
            Text { text: list.tab.dragHint[0]; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted }
            AppIcon { name: "drag_handle"; size: 16; color: AppTheme.muted }
            Text { text: list.tab.dragHint[1]; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted }
        }
    }
}
