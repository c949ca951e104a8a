import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The selected category: its name and colour, the choices every dish in it asks, its dishes,
// and Delete, Cancel and Save. Edits are staged in the tab until Save.
AppForm {
    id: form
    required property MenuCategoriesTabModel tab

    objectName: tab.detailKey

    AppAction {
        id: deleteAction
        label: MenuTexts.deleteCategory
        icon: "delete"
        kind: AppAction.Risky
        handler: function() { form.tab.deleteCategory(moveField) }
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
        id: addChoiceAction
        label: MenuTexts.addChoice
        icon: "add"
        kind: AppAction.Action
        handler: form.tab.canEdit ? function() { form.tab.addChoices() } : null
    }

    Component {
        id: moveField
        MoveDishesField { tab: form.tab } // qmllint disable unqualified
    }

    MenuDetailPanel {
        anchors.fill: parent
        accent: form.tab.shownColour
        title: form.tab.storedName
        subtitle: form.tab.summary
        showColourDot: true
        footer: Component {
            AppActionBar {
                busy: form.tab.busy // qmllint disable unqualified
                actions: [deleteAction, cancelAction, saveAction] // qmllint disable unqualified
            }
        }

        MenuDetailSection {
            objectName: "category-details"
            Column {
                width: parent.width
                spacing: 16
                AppSectionTitle { width: parent.width; text: MenuTexts.nameAndColour }
                AppField {
                    width: parent.width
                    label: MenuTexts.nameLabel
                    required: true
                    error: form.tab.nameBlankError
                    liveError: form.tab.nameTakenError
                    AppTextField {
                        objectName: "category-name"
                        maximumLength: FieldLengths.categoryName
                        width: parent.width
                        enabled: form.tab.canEdit
                        text: form.tab.nameText
                        inputMethodHints: Qt.ImhNoPredictiveText
                        font.capitalization: Font.MixedCase
                        onTextEdited: form.tab.setName(text)
                    }
                }
                AppField {
                    width: parent.width
                    label: MenuTexts.colour
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: form.tab.swatches
                            delegate: Rectangle {
                                id: swatch
                                required property string key
                                required property color colour
                                required property double value
                                required property bool selected
                                objectName: key
                                width: 40; height: 40; radius: 12
                                color: "transparent"
                                border.width: 2
                                border.color: selected ? "#111827" : "transparent"
                                Accessible.role: Accessible.Button
                                Accessible.checkable: true
                                Accessible.checked: selected
                                Rectangle { anchors.centerIn: parent; width: 36 - 4; height: 36 - 4; radius: 9; color: swatch.colour }
                                TapHandler {
                                    enabled: form.tab.canEdit // qmllint disable unqualified
                                    onTapped: form.tab.pickColour(swatch.value) // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }

        MenuDetailSection {
            objectName: "category-choices"
            Column {
                width: parent.width
                spacing: 12
                AppSectionTitle { width: parent.width; text: MenuTexts.everyDishAsks }
                Text {
                    width: parent.width
                    text: form.tab.choicesHint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: form.tab.choiceChips
                        delegate: MenuRemovableChip {
                            id: chip
                            required property string key
                            required property string choiceId
                            required label
                            objectName: key
                            colour: form.tab.shownColour // qmllint disable unqualified
                            action: form.tab.canEdit ? takeOff : null // qmllint disable unqualified
                            AppAction {
                                id: takeOff
                                label: MenuTexts.takeOff
                                icon: "close"
                                kind: AppAction.Action
                                handler: function() { form.tab.takeOffChoice(chip.choiceId) }
                            }
                        }
                    }
                }
                MenuEditGate {
                    trainingNote: null
                    controls: Component {
                        AppActionBar {
                            size: AppActionBarModel.Compact
                            alignment: Qt.AlignLeft
                            actions: [addChoiceAction] // qmllint disable unqualified
                        }
                    }
                }
            }
        }

        MenuDetailSection {
            objectName: "category-dishes"
            Column {
                width: parent.width
                spacing: 8
                AppSectionTitle { width: parent.width; text: form.tab.dishesTitle }
                Text {
                    visible: form.tab.dishesHint.length > 0
                    text: form.tab.dishesHint
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
                Text {
                    visible: dishes.count === 0
                    text: MenuTexts.noDishesInCategory
                    font.family: AppTheme.fontFamily; font.pixelSize: 14
                    color: AppTheme.muted
                }
                // Lazy: a long category makes rows only for what is in view.
                ListView {
                    id: dishes
                    width: parent.width
                    height: Math.min(count * 64, 448)
                    clip: true
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: AppScrollBar {}
                    model: form.tab.categoryDishes
                    delegate: Item {
                        id: dishRow
                        required property string key
                        required property string dishId
                        required property string name
                        required property string note
                        required property double price
                        objectName: key
                        width: dishes.width // qmllint disable unqualified
                        height: 64
                        Rectangle {
                            width: parent.width
                            height: 56
                            radius: 12
                            color: AppTheme.lightPanel
                            Column {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - price.width - 40
                                Text {
                                    width: parent.width
                                    text: dishRow.name
                                    textFormat: Text.PlainText
                                    // A dish's name: one line, cut with an ellipsis.
                                    readonly property bool elideAllowed: true
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                                    color: AppTheme.ink
                                }
                                Text {
                                    visible: dishRow.note.length > 0
                                    text: dishRow.note
                                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                                    color: AppTheme.muted
                                }
                            }
                            PriceText {
                                id: price
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                amount: dishRow.price
                                font.weight: Font.DemiBold
                            }
                            TapHandler { onTapped: form.tab.openDish(dishRow.dishId) } // qmllint disable unqualified
                        }
                    }
                }
            }
        }
    }
}
