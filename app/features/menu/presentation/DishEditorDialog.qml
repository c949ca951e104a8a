import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// A dish added or changed: its basic information beside the choices the waiter asks, with the
// dish's own prices for single answers.
AppFormDialog {
    id: dialog
    property DishEditorModel model: null
    readonly property bool wide: body.width >= 700

    title: model ? model.title : ""
    submitLabel: model ? model.submitLabel : ""
    submitHandler: function() { dialog.model.save(dialog.contentItem) }
    busy: model ? model.saving : false
    frameWidth: 1000
    maxHeight: 850
    extraActions: model && !model.isNew ? [deleteAction] : []

    Connections {
        target: dialog.model
        function onFinished(result) { dialog.finish(result) }
    }

    AppAction {
        id: deleteAction
        label: MenuTexts.deleteItem
        kind: AppAction.Action
        icon: "delete"
        handler: function() { dialog.model.askDelete(dialog.contentItem) }
    }

    BusinessCurrency {
        id: currency
        view: dialog.contentItem
    }

    Item {
        id: body
        width: parent ? parent.width : 0
        implicitHeight: dialog.wide ? Math.max(basic.implicitHeight, choices.implicitHeight)
                                    : basic.implicitHeight + 20 + choices.implicitHeight

        AppSection {
            id: basic
            width: dialog.wide ? (body.width - 20) * 2 / 5 : body.width
            title: MenuTexts.basicInformation
            inDialog: true
            Column {
                width: parent ? parent.width : 0
                spacing: 16
                AppField {
                    id: nameField
                    width: parent.width
                    label: MenuTexts.itemName
                    required: true
                    error: dialog.model ? dialog.model.nameError : ""
                    AppTextField {
                        objectName: "dish-name"
                        maximumLength: FieldLengths.dishName
                        width: parent.width
                        hasError: nameField.shownError.length > 0
                        Component.onCompleted: text = dialog.model ? dialog.model.name : ""
                        onTextEdited: dialog.model.setName(text)
                    }
                }
                AppField {
                    id: categoryField
                    width: parent.width
                    label: MenuTexts.category
                    required: true
                    error: dialog.model ? dialog.model.categoryError : ""
                    liveError: dialog.model ? dialog.model.categoryNote : ""
                    Row {
                        width: parent.width
                        spacing: 8
                        AppComboBox {
                            objectName: "dish-category"
                            width: parent.width - addCategory.width - 8
                            height: 48
                            model: dialog.model ? dialog.model.categoryOptions : null
                            textRole: "name"
                            valueRole: "id"
                            currentIndex: dialog.model ? dialog.model.categoryIndex : -1
                            displayText: currentIndex < 0 ? "" : currentText
                            font.family: AppTheme.fontFamily
                            onActivated: function(index) { dialog.model.setCategory(currentValue) }
                        }
                        MenuIconButton {
                            id: addCategory
                            objectName: "dish-add-category"
                            iconName: "add"
                            tooltip: MenuTexts.addNewCategory
                            border.width: 1
                            border.color: AppTheme.outline
                            onClicked: dialog.model.addNewCategory(dialog.contentItem)
                        }
                    }
                }
                AppField {
                    id: priceField
                    width: parent.width
                    label: MenuTexts.basePrice
                    required: true
                    error: dialog.model ? dialog.model.priceError : ""
                    Column {
                        width: parent.width
                        spacing: 4
                        AppTextField {
                            objectName: "dish-price"
                            width: parent.width
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            leftPadding: 14 + symbol.implicitWidth + (symbol.text.length > 0 ? 4 : 0)
                            hasError: priceField.shownError.length > 0
                            Component.onCompleted: text = dialog.model ? dialog.model.priceText : ""
                            onTextEdited: dialog.model.setPriceText(text)
                            Text {
                                id: symbol
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                text: currency.state === 0 ? currency.symbol : ""
                                textFormat: Text.PlainText
                                font: parent.font
                                color: AppTheme.muted
                            }
                        }
                        Text {
                            objectName: "dish-price-reading"
                            visible: text.length > 0
                            width: parent.width
                            text: dialog.model ? dialog.model.priceReading : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: AppTheme.muted
                        }
                    }
                }
                AppField {
                    width: parent.width
                    label: MenuTexts.description
                    liveError: dialog.model ? dialog.model.descriptionError : ""
                    TextArea {
                        objectName: "dish-description"
                        width: parent.width
                        height: Math.min(Math.max(implicitHeight, 48), 4 * 22 + 24)
                        wrapMode: TextEdit.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        background: Rectangle {
                            radius: AppTheme.inputRadius
                            color: AppTheme.surface
                            border.width: 1
                            border.color: AppTheme.outline
                        }
                        Component.onCompleted: text = dialog.model ? dialog.model.description : ""
                        onTextChanged: if (dialog.model) dialog.model.setDescription(text)
                    }
                }
                Switch {
                    objectName: "dish-available"
                    text: MenuTexts.itemAvailable
                    font.family: AppTheme.fontFamily
                    checked: dialog.model ? dialog.model.isAvailable : true
                    onToggled: dialog.model.setAvailable(checked)
                }
            }
        }

        AppSection {
            id: choices
            x: dialog.wide ? basic.width + 20 : 0
            y: dialog.wide ? 0 : basic.implicitHeight + 20
            width: dialog.wide ? body.width - basic.width - 20 : body.width
            title: MenuTexts.choices
            subtitle: MenuTexts.dishChoicesHint
            inDialog: true
            titleActions: Component {
                AppActionBar {
                    size: AppActionBarModel.Compact
                    actions: [addChoiceAction] // qmllint disable unqualified
                }
            }
            Column {
                    id: rowColumn
                    // The rows from the category come first; the dish's own follow.
                    readonly property int categoryRows: dialog.model ? dialog.model.categoryRowCount : 0
                    // Counts the column's placings: a row's y means nothing until the column
                    // has placed it once.
                    property int placings: 0
                    // Where the rows start in the body's scrolling content.
                    readonly property real topInBody: {
                        const area = dialog.bodyArea
                        if (!area) return 0
                        choices.y; choices.x; body.y; parent.y
                        return mapToItem(area.contentItem, 0, 0).y
                    }
                    onPositioningComplete: ++placings
                    // A DishChoiceRow's height: its header (the title, summary and label lines,
                    // or the handle and Remove of an own row), then each answer's line of 40.
                    function cardHeightOf(summary: string, usage: string, own: bool, answerCount: int): real {
                        const lines = titleLine.height + (summary.length > 0 ? smallLine.height : 0)
                                    + (usage.length > 0 ? smallLine.height : 0)
                        const header = Math.max(lines, own ? 36 : 0)
                        return 24 + header + 46 * answerCount
                    }
                    FontMetrics { id: titleLine; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.bold: true }
                    FontMetrics { id: smallLine; font.family: AppTheme.fontFamily; font.pixelSize: 13 }
                    width: parent ? parent.width : 0
                    spacing: 10
                    Rectangle {
                        visible: dialog.model !== null && dialog.model.noChoices
                        width: parent.width
                        height: 56
                        radius: 12
                        color: AppTheme.lightPanel
                        Text {
                            anchors.centerIn: parent
                            text: MenuTexts.noChoicesYet
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            color: AppTheme.muted
                        }
                    }
                    Repeater {
                        model: dialog.model ? dialog.model.choiceRows : null
                        // A missing choice's error blocks the submit until its row is removed: the
                        // field is always made, so the form finds it. Its card, the costly part, is
                        // made once the body's view reaches it, since a dish may ask many choices.
                        AppField {
                            id: rowField
                            required property string key
                            required property string kind
                            required property string choiceId
                            required property string title
                            required property string summary
                            required property string usage
                            required property bool missing
                            required property string missingError
                            required property var answers
                            required property int index
                            property int bornAt: -1
                            // Set for good once the card is made; scrolling back leaves it made.
                            property bool made: false
                            readonly property bool reached: {
                                const area = dialog.bodyArea
                                if (!area || bornAt < 0 || rowColumn.placings <= bornAt) return false
                                return rowColumn.topInBody + y < area.contentY + area.height
                            }
                            onReachedChanged: if (reached) made = true
                            Component.onCompleted: bornAt = rowColumn.placings // qmllint disable unqualified
                            width: rowColumn.width // qmllint disable unqualified
                            liveError: missingError
                            Item {
                                width: parent.width
                                // Until made, the height the card will have, from its lines
                                // and answers, so the body scrolls the same length.
                                height: card.item ? card.height : rowColumn.cardHeightOf(rowField.summary, rowField.usage, rowField.kind === "own", rowField.answers.length) // qmllint disable unqualified
                                Loader {
                                    id: card
                                    width: parent.width
                                    active: rowField.made || rowField.reached
                                    sourceComponent: DishChoiceRow {
                                        key: rowField.key // qmllint disable unqualified
                                        kind: rowField.kind // qmllint disable unqualified
                                        choiceId: rowField.choiceId // qmllint disable unqualified
                                        title: rowField.title // qmllint disable unqualified
                                        summary: rowField.summary // qmllint disable unqualified
                                        usage: rowField.usage // qmllint disable unqualified
                                        missing: rowField.missing // qmllint disable unqualified
                                        answers: rowField.answers // qmllint disable unqualified
                                        editor: dialog.model // qmllint disable unqualified
                                        context: dialog.contentItem // qmllint disable unqualified
                                        ownIndex: rowField.index - rowColumn.categoryRows // qmllint disable unqualified
                                        rowHeightHint: height + rowColumn.spacing // qmllint disable unqualified
                                    }
                                }
                            }
                        }
                    }
            }
        }
    }

    AppAction {
        id: addChoiceAction
        label: MenuTexts.addChoice
        kind: AppAction.Action
        icon: "add"
        handler: function() { dialog.model.addChoice(dialog.contentItem) }
    }
}
