import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// A choice made or changed: the question, how many answers may be picked, whether it must be
// asked, the answers with their extra charges, and beside them the choice as the waiter sees it.
AppFormDialog {
    id: dialog
    property ChoiceEditorModel model: null
    readonly property bool wide: body.width >= 760
    readonly property bool narrow: body.width < 420

    title: model ? model.title : ""
    submitLabel: model ? model.submitLabel : ""
    submitHandler: function() { dialog.model.save(dialog.contentItem) }
    busy: model ? model.busy : false
    frameWidth: 1100
    maxHeight: 860

    Connections {
        target: dialog.model
        function onFinished(choice) { dialog.finish(choice) }
    }

    BusinessCurrency {
        id: currency
        view: dialog.contentItem
    }

    Item {
        id: body
        width: parent ? parent.width : 0
        implicitHeight: dialog.wide ? Math.max(fields.implicitHeight, preview.implicitHeight)
                                    : fields.implicitHeight + 20 + preview.implicitHeight

        Column {
            id: fields
            width: dialog.wide ? (body.width - 20) * 3 / 5 : body.width
            spacing: 20

            AppField {
                id: nameField
                width: parent.width
                label: MenuTexts.questionLabel
                required: true
                error: dialog.model ? dialog.model.nameError : ""
                liveError: dialog.model ? dialog.model.nameDuplicate : ""
                AppTextField {
                    objectName: "choice-name"
                    maximumLength: FieldLengths.choiceQuestion
                    width: parent.width
                    placeholderText: MenuTexts.questionExample
                    hasError: nameField.shownError.length > 0
                    Component.onCompleted: text = dialog.model ? dialog.model.name : ""
                    onTextEdited: dialog.model.setName(text)
                }
            }

            AppField {
                width: parent.width
                label: MenuTexts.howManyLabel
                required: true
                Grid {
                    width: parent.width
                    columns: dialog.narrow ? 1 : 3
                    spacing: 10
                    Repeater {
                        model: [{ key: "one", label: MenuTexts.justOne, icon: "looks_one" },
                                { key: "any", label: MenuTexts.anyNumber, icon: "select_all" },
                                { key: "upTo", label: MenuTexts.upToEllipsis, icon: "format_list_numbered" }]
                        ChoiceTile {
                            required property var modelData
                            required property int index
                            objectName: "choice-pick-" + modelData.key
                            width: dialog.narrow ? parent.width : (parent.width - 20) / 3 // qmllint disable unqualified
                            label: modelData.label
                            icon: modelData.icon
                            selected: dialog.model !== null && dialog.model.pick === index // qmllint disable unqualified
                            onTapped: dialog.model.setPick(index) // qmllint disable unqualified
                        }
                    }
                }
            }

            AppField {
                visible: dialog.model !== null && dialog.model.pick === 2
                width: parent.width
                label: MenuTexts.upToHowMany
                required: true
                error: dialog.model && visible ? dialog.model.upToError : ""
                AppStepper {
                    objectName: "choice-up-to"
                    width: 260
                    minimum: 2
                    value: dialog.model ? dialog.model.upTo : undefined
                    onChanged: function(value) { dialog.model.setUpTo(value) }
                }
            }

            AppField {
                width: parent.width
                label: MenuTexts.requiredLabel
                required: true
                Row {
                    width: parent.width
                    spacing: 10
                    ChoiceTile {
                        objectName: "choice-must-ask-yes"
                        width: (parent.width - 10) / 2
                        label: MenuTexts.yesAlways
                        icon: "check_circle"
                        selected: dialog.model !== null && dialog.model.mustAsk
                        onTapped: dialog.model.setMustAsk(true)
                    }
                    ChoiceTile {
                        objectName: "choice-must-ask-no"
                        width: (parent.width - 10) / 2
                        label: MenuTexts.noOptional
                        icon: "remove_circle"
                        selected: dialog.model !== null && !dialog.model.mustAsk
                        onTapped: dialog.model.setMustAsk(false)
                    }
                }
            }

            AppSection {
                width: parent.width
                title: MenuTexts.answers
                subtitle: MenuTexts.extraChargeHint
                boxed: false
                inDialog: true
                titleActions: Component {
                    AppActionBar {
                        size: AppActionBarModel.Compact
                        actions: [addAnswerAction] // qmllint disable unqualified
                    }
                }
                Column {
                    width: parent ? parent.width : 0
                    spacing: 12
                    AppField {
                        visible: dialog.model !== null && dialog.model.answerIds.length === 0
                        width: parent.width
                        error: visible && dialog.model ? dialog.model.answersMissing : ""
                        Text {
                            text: MenuTexts.noAnswersYet
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            color: AppTheme.muted
                        }
                    }
                    Repeater {
                        model: dialog.model ? dialog.model.answerIds : []
                        ChoiceAnswerRow {
                            required property string modelData
                            required property int index
                            width: parent.width
                            editor: dialog.model // qmllint disable unqualified
                            answerId: modelData
                            first: index === 0
                            narrow: dialog.narrow // qmllint disable unqualified
                            currencySymbol: currency.state === 0 ? currency.symbol : "" // qmllint disable unqualified
                        }
                    }
                }
            }
        }

        AppSection {
            id: preview
            x: dialog.wide ? fields.width + 20 : 0
            y: dialog.wide ? 0 : fields.implicitHeight + 20
            width: dialog.wide ? body.width - fields.width - 20 : body.width
            title: MenuTexts.preview
            subtitle: MenuTexts.previewHint
            inDialog: true
            Item {
                width: parent ? parent.width : 0
                implicitHeight: dialog.model && dialog.model.previewNote.length > 0 ? note.implicitHeight
                                                                                     : previewForm.implicitHeight
                Text {
                    id: note
                    visible: dialog.model !== null && dialog.model.previewNote.length > 0
                    width: parent.width
                    text: dialog.model ? dialog.model.previewNote : ""
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: AppTheme.muted
                }
                // A form of its own: the card's problem never blocks the editor's submit.
                AppForm {
                    id: previewForm
                    visible: !note.visible
                    width: parent.width
                    implicitHeight: card.implicitHeight
                    ChoiceCard {
                        id: card
                        objectName: "choice-preview"
                        width: parent.width
                        choice: dialog.model ? dialog.model.previewChoice : undefined
                        picked: dialog.model ? dialog.model.previewPicked : []
                        onPicksEdited: function(picks) { dialog.model.setPreviewPicks(picks) }
                    }
                }
            }
        }
    }

    AppAction {
        id: addAnswerAction
        label: MenuTexts.addAnswer
        kind: AppAction.Action
        icon: "add"
        handler: function() { dialog.model.addAnswer() }
    }
}
