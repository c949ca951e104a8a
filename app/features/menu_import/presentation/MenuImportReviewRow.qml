import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.MenuImport

// One row of the review's list: a shared choice with its tick, a group heading, or a dish with its
// inline edits and the fields it still needs.
Item {
    id: row
    // The row's roles, read through its model object: each kind of row reads only its own few,
    // where a required property per role fetched all twenty for every row made.
    required property var model
    property MenuImportReviewModel review: null
    readonly property bool isHeading: model.heading
    readonly property bool isChoice: model.choice >= 0
    property bool editingName: false
    property bool editingPrice: false

    implicitHeight: body.implicitHeight
    height: implicitHeight

    // The screen asks a dish's "price" or "category" field for the keyboard; a dish that does not
    // show that field ignores it.
    signal focusRequired(string field)

    // Each kind of row makes only its own parts: most rows are dishes, and a heading's line would
    // be made and hidden in every one of them. One loader makes the parts of the row's kind.
    Loader {
        id: body
        width: row.width
        sourceComponent: row.isHeading ? headingRow : row.isChoice ? choiceRow : card
    }

    Component {
        id: headingRow
        RowLayout {
            AppIcon {
                visible: row.model.checkPrice // qmllint disable unqualified
                Layout.topMargin: 8
                name: "warning"
                size: 18
                color: AppTheme.risky
            }
            Text {
                Layout.fillWidth: true
                topPadding: 8
                text: row.model.label // qmllint disable unqualified
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: row.model.checkPrice ? AppTheme.risky : AppTheme.ink // qmllint disable unqualified
            }
            Text {
                topPadding: 8
                text: row.model.countText // qmllint disable unqualified
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.muted
            }
        }
    }

    Component {
        id: choiceRow
        // The tick on the left, the choice beside it: placed by hand, as a layout costs more to make
        // in every row than the two items it would place.
        Item {
            id: choiceItem
            // Read once: the role builds the choice's texts at every read.
            readonly property var detail: row.model.choiceDetail // qmllint disable unqualified
            implicitHeight: Math.max(choiceBox.implicitHeight, choiceText.height)
            AppCheckMark {
                id: choiceBox
                objectName: "choiceBox"
                checked: choiceItem.detail.included === true
                onToggled: row.review.toggleChoice(row.model.choice) // qmllint disable unqualified
            }
            Column {
                id: choiceText
                x: choiceBox.implicitWidth + 8
                y: Math.max(0, (parent.height - height) / 2)
                width: parent.width - x
                spacing: 4
                MenuImportChoiceDetail { width: parent.width; choice: choiceItem.detail }
                Repeater {
                    model: choiceItem.detail.warnings
                    delegate: Row {
                        id: choiceWarning
                        required property string modelData
                        spacing: 6
                        AppIcon { name: "warning"; size: 14; color: AppTheme.risky }
                        Text {
                            text: choiceWarning.modelData
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: AppTheme.risky
                        }
                    }
                }
            }
        }
    }

    // Built for dish rows alone: a choice or heading row makes none of its fields.
    Component {
        id: card
        Rectangle {
            id: dishCard
            width: row.width // qmllint disable unqualified
            implicitHeight: body.implicitHeight + 20
            radius: 12
            color: row.model.included ? AppTheme.surface : Qt.rgba(0.93, 0.93, 0.93, 1) // qmllint disable unqualified
            // A doubted price: the card stands out until the owner has looked at it.
            border.width: row.model.checkPrice ? 2 : 1 // qmllint disable unqualified
            border.color: row.model.checkPrice ? AppTheme.risky : AppTheme.outline // qmllint disable unqualified

            ColumnLayout {
                id: body
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppCheckMark {
                        objectName: "dishBox"
                        name: row.model.name // qmllint disable unqualified
                        checked: row.model.included // qmllint disable unqualified
                        onToggled: row.review.setDishIncluded(row.model.dish, !checked) // qmllint disable unqualified
                    }
                    Text {
                        id: nameText
                        visible: !row.editingName // qmllint disable unqualified
                        Layout.fillWidth: true
                        text: row.model.name // qmllint disable unqualified
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: AppTheme.ink
                        TapHandler {
                            onDoubleTapped: {
                                row.editingName = true // qmllint disable unqualified
                                nameEditor.item.text = row.model.name // qmllint disable unqualified
                                nameEditor.item.forceActiveFocus()
                                nameEditor.item.selectAll()
                            }
                        }
                    }
                    // The inline editors are made when a double tap opens them: most rows never do.
                    Loader {
                        id: nameEditor
                        active: row.editingName // qmllint disable unqualified
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: AppTextField {
                            objectName: "reviewNameInput"
                            onEditingFinished: {
                                if (!row.editingName) return // qmllint disable unqualified
                                const dish = row.model.dish, typed = text // qmllint disable unqualified
                                row.editingName = false // qmllint disable unqualified
                                row.review.renameDish(dish, typed) // qmllint disable unqualified
                            }
                        }
                    }
                    PriceText {
                        visible: !row.editingPrice // qmllint disable unqualified
                        amount: row.model.price // qmllint disable unqualified
                        font.weight: Font.DemiBold
                        TapHandler {
                            onDoubleTapped: {
                                row.editingPrice = true // qmllint disable unqualified
                                priceEditor.item.text = row.review.inlinePriceText(row.model.dish) // qmllint disable unqualified
                                priceEditor.item.forceActiveFocus()
                                priceEditor.item.selectAll()
                            }
                        }
                    }
                    Loader {
                        id: priceEditor
                        active: row.editingPrice // qmllint disable unqualified
                        visible: active
                        Layout.preferredWidth: 110
                        sourceComponent: AppTextField {
                            objectName: "reviewPriceInput"
                            horizontalAlignment: TextInput.AlignRight
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onEditingFinished: {
                                if (!row.editingPrice) return // qmllint disable unqualified
                                const dish = row.model.dish, typed = text // qmllint disable unqualified
                                row.editingPrice = false // qmllint disable unqualified
                                row.review.editDishPrice(dish, typed) // qmllint disable unqualified
                            }
                        }
                    }
                }

                Text {
                    visible: row.model.description.length > 0 // qmllint disable unqualified
                    Layout.fillWidth: true
                    text: row.model.description // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.muted
                }

                // The asked fields are made only for a dish that asks them.
                Loader {
                    id: priceField
                    active: row.model.showPriceField // qmllint disable unqualified
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: AppField {
                        label: MenuImportTexts.price
                        required: true
                        liveError: row.model.priceError // qmllint disable unqualified
                        AppTextField {
                            id: priceInput
                            objectName: "unreadPrice"
                            width: parent.width
                            hasError: row.model.priceError.length > 0 // qmllint disable unqualified
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: row.model.priceFieldText // qmllint disable unqualified
                            onTextEdited: row.review.setUnreadPrice(row.model.dish, text) // qmllint disable unqualified
                        }
                        Connections {
                            target: row // qmllint disable unqualified
                            function onFocusRequired(field) { if (field === "price") priceInput.forceActiveFocus() }
                        }
                    }
                }

                Loader {
                    id: categoryField
                    active: row.model.showCategoryField // qmllint disable unqualified
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: AppField {
                        label: MenuImportTexts.category
                        required: true
                        liveError: MenuImportTexts.chooseCategory
                        AppComboBox {
                            id: categoryBox
                            objectName: "categoryBox"
                            width: parent.width
                            model: row.review ? row.review.categoryChoices : [] // qmllint disable unqualified
                            currentIndex: -1
                            onActivated: function(index) { row.review.pickCategory(row.model.dish, textAt(index)) } // qmllint disable unqualified
                        }
                        Connections {
                            target: row // qmllint disable unqualified
                            function onFocusRequired(field) { if (field !== "price") categoryBox.forceActiveFocus() }
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.model.group // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.muted
                }

                Text {
                    Layout.fillWidth: true
                    text: row.model.status // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.muted
                }

                Repeater {
                    model: row.model.warnings // qmllint disable unqualified
                    delegate: RowLayout {
                        id: dishWarning
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 6
                        AppIcon { name: "warning"; size: 14; color: AppTheme.risky }
                        Text {
                            Layout.fillWidth: true
                            text: dishWarning.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: AppTheme.risky
                        }
                    }
                }

                Repeater {
                    model: row.model.choices // qmllint disable unqualified
                    delegate: MenuImportChoiceDetail {
                        required property var modelData
                        Layout.fillWidth: true
                        choice: modelData
                    }
                }
            }
        }
    }
}
