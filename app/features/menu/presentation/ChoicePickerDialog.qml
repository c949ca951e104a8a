import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// "Add a Choice": tick saved choices to add to the dish, or make a new one.
AppFormDialog {
    id: dialog
    property ChoicePickerModel model: null

    title: MenuTexts.addChoice
    submitLabel: MenuTexts.addChoices
    submitHandler: function() { dialog.model.submit() }
    frameWidth: 640
    extraActions: [newChoiceAction]

    Connections {
        target: dialog.model
        function onFinished(ids) { dialog.finish(ids) }
    }

    AppAction {
        id: newChoiceAction
        label: MenuTexts.newChoice
        kind: AppAction.Action
        icon: "add"
        handler: function() { dialog.model.newChoice(dialog.contentItem) }
    }

    AppField {
        width: parent ? parent.width : 0
        label: MenuTexts.savedChoices
        required: true
        error: dialog.model ? dialog.model.pickedError : ""
        AsyncDataView {
            width: parent.width
            fact: dialog.model ? dialog.model.choices : null
            source: AsyncDataSource.Cloud
            errorTitle: dialog.model ? dialog.model.errorTitle : ""
            onRetry: dialog.model.retry()
            loaded: Component {
                Column {
                    width: parent ? parent.width : 0
                    Text {
                        readonly property bool shown: dialog.model !== null && dialog.model.rows.count === 0 // qmllint disable unqualified
                        visible: shown
                        width: parent.width
                        // Laid out only when shown: a wrapped paragraph costs the first frame.
                        text: shown ? dialog.model.emptyText : "" // qmllint disable unqualified
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: AppTheme.muted
                    }
                    // Only the rows in view are made: a restaurant may keep hundreds of choices.
                    ListView {
                        id: list
                        width: parent.width
                        height: Math.min(count * 56, 392)
                        clip: true
                        // No rows made ahead beyond the view either: they cost the dialog's first
                        // frame, and a scroll makes each as it comes into view.
                        cacheBuffer: 0
                        // Seven rows fill the view exactly, and the list would make an eighth just
                        // below its edge; a row's top pixel is blank, so one pixel less shows the same.
                        displayMarginEnd: -1
                        boundsBehavior: Flickable.StopAtBounds
                        model: dialog.model ? dialog.model.rows : null // qmllint disable unqualified
                        ScrollBar.vertical: AppScrollBar {}
                        delegate: Item {
                            id: entry
                            required property string key
                            required property string choiceId
                            required property string name
                            required property string summary
                            required property bool picked
                            objectName: key
                            width: list.width // qmllint disable unqualified
                            height: 56
                            AppCheckMark {
                                id: tick
                                anchors.verticalCenter: parent.verticalCenter
                                name: entry.name
                                checked: entry.picked
                                onToggled: dialog.model.setTicked(entry.choiceId, !checked) // qmllint disable unqualified
                            }
                            // A tap anywhere on the row ticks it; the box takes its own taps.
                            TapHandler { onTapped: dialog.model.setTicked(entry.choiceId, !tick.checked) } // qmllint disable unqualified
                            // Placed by hand, not by a Column: a row is made for each scroll step.
                            Text {
                                id: nameText
                                x: tick.width + 4
                                y: Math.round((entry.height - height - summaryText.height) / 2)
                                width: entry.width - x
                                text: entry.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                color: AppTheme.ink
                            }
                            Text {
                                id: summaryText
                                x: nameText.x
                                y: nameText.y + nameText.height
                                width: nameText.width
                                text: entry.summary
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                color: AppTheme.muted
                            }
                        }
                    }
                }
            }
        }
    }
}
