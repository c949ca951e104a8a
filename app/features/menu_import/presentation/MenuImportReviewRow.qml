import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel

// One row of the review's list: a shared choice with its tick, a group heading, or a dish with its
// inline edits and the fields it still needs.
Item {
    id: row
    property MenuImportReviewModel review: null
    readonly property bool isHeading: model.heading === true
    readonly property bool isChoice: model.choice >= 0
    readonly property bool isDish: !isHeading && !isChoice
    property bool editingName: false
    property bool editingPrice: false

    implicitHeight: isHeading ? headingRow.implicitHeight : isChoice ? choiceRow.implicitHeight : card.implicitHeight
    height: implicitHeight

    function focusRequired(field) {
        if (card.item) card.item.focusRequired(field)
    }

    RowLayout {
        id: headingRow
        visible: row.isHeading
        width: row.width
        AppIcon {
            visible: row.isHeading && model.checkPrice === true
            Layout.topMargin: 8
            name: "warning"
            size: 18
            color: AppTheme.risky
        }
        Text {
            Layout.fillWidth: true
            topPadding: 8
            text: row.isHeading ? model.label : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            color: row.isHeading && model.checkPrice === true ? AppTheme.risky : AppTheme.ink
        }
        Text {
            topPadding: 8
            text: row.isHeading ? model.countText : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.muted
        }
    }

    Loader {
        id: choiceRow
        active: row.isChoice
        visible: active
        width: row.width
        sourceComponent: Component {
            RowLayout {
                spacing: 8
                AppCheckMark {
                    objectName: "choiceBox"
                    Layout.alignment: Qt.AlignTop
                    checked: row.choiceDetail().included === true
                    onToggled: row.review.toggleChoice(row.choiceIndex())
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    MenuImportChoiceDetail { width: parent.width; choice: row.choiceDetail() }
                    Repeater {
                        model: row.choiceDetail().warnings
                        delegate: Row {
                            required property string modelData
                            spacing: 6
                            AppIcon { name: "warning"; size: 14; color: AppTheme.risky }
                            Text {
                                text: modelData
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
    }

    // Built for dish rows alone: a choice or heading row makes none of its fields.
    Loader {
        id: card
        active: row.isDish
        visible: active
        width: row.width
        sourceComponent: Component {
            Rectangle {
                id: dishCard
                width: row.width
                implicitHeight: body.implicitHeight + 20
                radius: 12
                color: row.isDish && model.included ? AppTheme.surface : Qt.rgba(0.93, 0.93, 0.93, 1)
                // A doubted price: the card stands out until the owner has looked at it.
                border.width: row.isDish && model.checkPrice === true ? 2 : 1
                border.color: row.isDish && model.checkPrice === true ? AppTheme.risky : AppTheme.outline

                function focusRequired(field) {
                    const shown = field === "price" ? priceField.item : categoryField.item
                    if (shown) shown.input.forceActiveFocus()
                }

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
                            name: !row.isDish ? "" : model.name
                            checked: row.isDish && model.included === true
                            onToggled: row.review.setDishIncluded(model.dish, !checked)
                        }
                        Text {
                            id: nameText
                            visible: !row.editingName
                            Layout.fillWidth: true
                            text: !row.isDish ? "" : model.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            color: AppTheme.ink
                            TapHandler {
                                onDoubleTapped: {
                                    row.editingName = true
                                    nameEditor.item.text = model.name
                                    nameEditor.item.forceActiveFocus()
                                    nameEditor.item.selectAll()
                                }
                            }
                        }
                        // The inline editors are made when a double tap opens them: most rows never do.
                        Loader {
                            id: nameEditor
                            active: row.editingName
                            visible: active
                            Layout.fillWidth: true
                            sourceComponent: AppTextField {
                                objectName: "reviewNameInput"
                                onEditingFinished: {
                                    if (!row.editingName) return
                                    const dish = model.dish, typed = text
                                    row.editingName = false
                                    row.review.renameDish(dish, typed)
                                }
                            }
                        }
                        PriceText {
                            visible: !row.editingPrice
                            amount: !row.isDish ? 0 : model.price
                            font.weight: Font.DemiBold
                            TapHandler {
                                onDoubleTapped: {
                                    row.editingPrice = true
                                    priceEditor.item.text = row.review.inlinePriceText(model.dish)
                                    priceEditor.item.forceActiveFocus()
                                    priceEditor.item.selectAll()
                                }
                            }
                        }
                        Loader {
                            id: priceEditor
                            active: row.editingPrice
                            visible: active
                            Layout.preferredWidth: 110
                            sourceComponent: AppTextField {
                                objectName: "reviewPriceInput"
                                horizontalAlignment: TextInput.AlignRight
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                onEditingFinished: {
                                    if (!row.editingPrice) return
                                    const dish = model.dish, typed = text
                                    row.editingPrice = false
                                    row.review.editDishPrice(dish, typed)
                                }
                            }
                        }
                    }

                    Text {
                        visible: row.isDish && model.description.length > 0
                        Layout.fillWidth: true
                        text: !row.isDish ? "" : model.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.muted
                    }

                    // The asked fields are made only for a dish that asks them.
                    Loader {
                        id: priceField
                        active: row.isDish && model.showPriceField === true
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: AppField {
                            readonly property Item input: priceInput
                            label: "Price"
                            required: true
                            liveError: !row.isDish ? "" : model.priceError
                            AppTextField {
                                id: priceInput
                                objectName: "unreadPrice"
                                width: parent.width
                                hasError: row.isDish && model.priceError.length > 0
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                text: !row.isDish ? "" : model.priceFieldText
                                onTextEdited: row.review.setUnreadPrice(model.dish, text)
                            }
                        }
                    }

                    Loader {
                        id: categoryField
                        active: row.isDish && model.showCategoryField === true
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: AppField {
                            readonly property Item input: categoryBox
                            label: "Category"
                            required: true
                            liveError: "Choose a category."
                            AppComboBox {
                                id: categoryBox
                                objectName: "categoryBox"
                                width: parent.width
                                model: row.review ? row.review.categoryChoices : []
                                currentIndex: -1
                                onActivated: function(index) { row.review.pickCategory(row.dishIndex(), textAt(index)) }
                            }
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: !row.isDish ? "" : model.group
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        color: AppTheme.muted
                    }

                    Text {
                        Layout.fillWidth: true
                        text: !row.isDish ? "" : model.status
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        color: AppTheme.muted
                    }

                    Repeater {
                        model: !row.isDish ? [] : row.dishWarnings()
                        delegate: RowLayout {
                            required property string modelData
                            Layout.fillWidth: true
                            spacing: 6
                            AppIcon { name: "warning"; size: 14; color: AppTheme.risky }
                            Text {
                                Layout.fillWidth: true
                                text: modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                color: AppTheme.risky
                            }
                        }
                    }

                    Repeater {
                        model: !row.isDish ? [] : row.dishChoices()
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

    // The delegate's own roles, read where an inner model would hide them.
    function dishIndex() { return model.dish }
    function dishWarnings() { return model.warnings }
    function dishChoices() { return model.choices }
    function choiceIndex() { return model.choice }
    function choiceDetail() { return model.choiceDetail }
}
