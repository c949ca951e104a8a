import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The selected choice: its answers, the categories on whose every dish it is asked, the dishes
// that ask it themselves, their own prices, and Delete, Cancel and Save of where it is used.
AppForm {
    id: form
    required property MenuChoicesTabModel tab

    objectName: tab.detailKey

    AppAction {
        id: deleteAction
        label: MenuTexts.deleteChoice
        icon: "delete"
        kind: AppAction.Risky
        handler: function() { form.tab.deleteChoice() }
    }
    AppAction {
        id: cancelAction
        label: KitTexts.cancel
        icon: "undo"
        kind: AppAction.Risky
        handler: form.tab.hasChanges ? function() { form.tab.cancel() } : null
    }
    AppAction {
        id: saveAction
        label: KitTexts.save
        kind: AppAction.Main
        submitsForm: true
        handler: form.tab.hasChanges ? function() { form.tab.save() } : null
    }
    AppAction {
        id: editAction
        label: MenuTexts.editChoice
        icon: "edit"
        kind: AppAction.Action
        handler: function() { form.tab.editChoice() }
    }

    MenuDetailPanel {
        anchors.fill: parent
        accent: "#11817B"
        title: form.tab.choiceName
        subtitle: form.tab.summary
        headerAction: Component {
            MenuEditGate {
                trainingNote: null
                controls: Component {
                    AppActionBar { size: AppActionBarModel.Compact; alignment: Qt.AlignRight; actions: [editAction] } // qmllint disable unqualified
                }
            }
        }
        headerExtra: Component {
            Flow {
                spacing: 10
                Repeater {
                    model: form.tab.answers // qmllint disable unqualified
                    delegate: Rectangle {
                        id: answerPill
                        required property string text
                        width: Math.min(pill.implicitWidth + 24, 320)
                        height: 30
                        radius: 15
                        color: AppTheme.lightPanel
                        Text {
                            id: pill
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, parent.width - 24)
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: answerPill.text
                            font.family: AppTheme.fontFamily; font.pixelSize: 13
                            color: AppTheme.ink
                        }
                    }
                }
            }
        }
        footer: Component {
            AppActionBar { busy: form.tab.busy; actions: [deleteAction, cancelAction, saveAction] } // qmllint disable unqualified
        }

        MenuDetailSection {
            objectName: "choice-categories"
            Column {
                width: parent.width
                spacing: 12
                AppSectionTitle { width: parent.width; text: MenuTexts.inCategories }
                Text {
                    width: parent.width
                    text: form.tab.categoriesHint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
                Text {
                    visible: form.tab.categoryChips.count === 0
                    text: MenuTexts.noCategories
                    font.family: AppTheme.fontFamily; font.pixelSize: 14
                    color: AppTheme.muted
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: form.tab.categoryChips
                        delegate: MenuChip {
                            id: chip
                            required property string key
                            required property string categoryId
                            required property string name
                            required selected
                            objectName: key
                            label: name
                            colour: "#11817B"
                            enabled: form.tab.canEdit // qmllint disable unqualified
                            onTapped: form.tab.toggleCategory(chip.categoryId) // qmllint disable unqualified
                        }
                    }
                }
            }
        }

        MenuDetailSection {
            objectName: "choice-dishes"
            Column {
                width: parent.width
                spacing: 12
                AppSectionTitle { width: parent.width; text: MenuTexts.alsoOnDishes }
                Text {
                    width: parent.width
                    text: MenuTexts.alsoOnDishesHint
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
                AppTextField {
                    objectName: "choice-dish-search"
                    width: parent.width
                    text: form.tab.search
                    placeholderText: MenuTexts.searchDishes
                    leftPadding: 42
                    onTextEdited: form.tab.setSearch(text)
                    AppIcon { x: 14; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppTheme.muted }
                }
                Text {
                    visible: form.tab.dishesNote.length > 0
                    text: form.tab.dishesNote
                    font.family: AppTheme.fontFamily; font.pixelSize: 14
                    color: AppTheme.muted
                }
                // Lazy: the dish groups are sections of one list that makes rows only for what is in
                // its view, none ahead.
                ListView {
                    id: dishList
                    width: parent.width
                    height: Math.min(count * 52 + form.tab.dishGroupCount * 34, 468)
                    cacheBuffer: 0
                    clip: true
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: AppScrollBar {}
                    model: form.tab.dishLines
                    section.property: "group"
                    section.delegate: Text {
                        required property string section
                        width: dishList.width // qmllint disable unqualified
                        height: 34
                        verticalAlignment: Text.AlignVCenter
                        text: section
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily; font.pixelSize: 14; font.bold: true
                        color: AppTheme.ink
                    }
                    delegate: Item {
                        id: line
                        required property string key
                        required property string dishId
                        required property string name
                        required property bool ticked
                        required property bool locked
                        required property string via
                        objectName: key
                        width: dishList.width // qmllint disable unqualified
                        height: 52
                        // The model owns the tick: a click it refuses leaves the box as it was.
                        AppCheckMark {
                            id: tick
                            objectName: "choice-dish-tick"
                            anchors.verticalCenter: parent.verticalCenter
                            name: line.name
                            checked: line.ticked
                            enabled: !line.locked && form.tab.canEdit // qmllint disable unqualified
                            onToggled: form.tab.toggleDish(line.dishId) // qmllint disable unqualified
                        }
                        Column {
                            anchors.left: tick.right
                            anchors.leftMargin: 8
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                text: line.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.fontFamily; font.pixelSize: 14
                                color: AppTheme.ink
                            }
                            Text {
                                visible: line.via.length > 0
                                width: parent.width
                                text: line.via
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: AppTheme.fontFamily; font.pixelSize: 12
                                color: AppTheme.muted
                            }
                        }
                    }
                }
            }
        }

        MenuDetailSection {
            visible: form.tab.showsOwnPrices
            height: visible ? implicitHeight : 0
            Text {
                objectName: "choice-own-prices"
                width: parent.width
                text: form.tab.ownPrices
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 6
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                color: AppTheme.muted
            }
        }
    }
}
