import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The dishes whose category this tablet can't find: tick some, choose a category, Assign.
AppForm {
    id: form
    required property MenuCategoriesTabModel tab

    objectName: "uncategorized-form"

    AppAction {
        id: assignAction
        label: MenuTexts.assign
        kind: AppAction.Main
        submitsForm: true
        handler: function() { form.tab.assign() }
    }

    MenuDetailPanel {
        anchors.fill: parent
        accent: "#64748B"
        title: form.tab.uncategorizedTitle
        subtitle: form.tab.uncategorizedSubtitle
        footer: Component {
            AppActionBar { busy: form.tab.busy; actions: [assignAction] } // qmllint disable unqualified
        }

        MenuDetailSection {
            objectName: "uncategorized-dishes"
            Column {
                width: parent.width
                spacing: 16
                Text {
                    width: parent.width
                    text: MenuTexts.uncategorizedNote
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
                AppField {
                    width: parent.width
                    label: MenuTexts.dishes
                    required: true
                    error: form.tab.dishesToMoveError
                    ListView {
                        id: orphans
                        width: parent.width
                        height: Math.min(count * 56, 448)
                        clip: true
                        interactive: contentHeight > height
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: AppScrollBar {}
                        model: form.tab.uncategorizedDishes
                        delegate: Item {
                            id: line
                            required property string key
                            required property string dishId
                            required property string name
                            required property double price
                            required property bool ticked
                            objectName: key
                            width: orphans.width // qmllint disable unqualified
                            height: 56
                            // The model owns the tick: a click it refuses leaves the box as it was.
                            CheckBox {
                                id: tick
                                anchors.verticalCenter: parent.verticalCenter
                                checkable: false
                                checked: line.ticked
                                enabled: form.tab.canEdit // qmllint disable unqualified
                                onClicked: form.tab.toggleDishToMove(line.dishId) // qmllint disable unqualified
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
                                PriceText {
                                    width: parent.width
                                    amount: line.price
                                    color: AppTheme.muted
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
                AppField {
                    objectName: "assign-category"
                    width: parent.width
                    label: MenuTexts.moveToCategory
                    required: true
                    error: form.tab.moveTargetError
                    AppComboBox {
                        width: parent.width
                        enabled: form.tab.canEdit
                        model: form.tab.assignTargets
                        textRole: "name"
                        valueRole: "id"
                        currentIndex: form.tab.moveTargetIndex
                        displayText: currentIndex < 0 ? KitTexts.choose : currentText
                        onActivated: form.tab.chooseMoveTarget(currentValue)
                    }
                }
            }
        }
    }
}
