import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// "Add a Choice": tick saved choices to add to the dish, or make a new one.
AppFormDialog {
    id: dialog
    property ChoicePickerModel model: null

    title: "Add a Choice"
    submitLabel: "Add Choices"
    submitHandler: function() { dialog.model.submit() }
    frameWidth: 640
    extraActions: [newChoiceAction]

    Connections {
        target: dialog.model
        function onFinished(ids) { dialog.finish(ids) }
    }

    AppAction {
        id: newChoiceAction
        label: "New Choice"
        kind: AppAction.Action
        icon: "add"
        handler: function() { dialog.model.newChoice(dialog.contentItem) }
    }

    AppField {
        width: parent ? parent.width : 0
        label: "Saved choices"
        required: true
        error: dialog.model ? dialog.model.pickedError : ""
        AsyncDataView {
            width: parent.width
            fact: dialog.model ? dialog.model.choices : null
            source: AsyncDataSource.Cloud
            errorTitle: dialog.model ? dialog.model.errorTitle : ""
            retry: function() { dialog.model.retry() }
            loaded: Component {
                Column {
                    width: parent ? parent.width : 0
                    Text {
                        visible: dialog.model !== null && dialog.model.rows.length === 0
                        width: parent.width
                        text: dialog.model ? dialog.model.emptyText : ""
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
                        boundsBehavior: Flickable.StopAtBounds
                        model: dialog.model ? dialog.model.rows : []
                        ScrollBar.vertical: AppScrollBar {}
                        delegate: Item {
                            required property var modelData
                            objectName: modelData.key
                            width: list.width
                            height: 56
                            CheckBox {
                                id: tick
                                anchors.verticalCenter: parent.verticalCenter
                                checked: dialog.model !== null && dialog.model.pickedIds.indexOf(modelData.id) >= 0
                                checkable: false
                                onClicked: dialog.model.setTicked(modelData.id, !checked)
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                x: tick.width + 4
                                width: parent.width - x
                                TapHandler { onTapped: dialog.model.setTicked(modelData.id, !tick.checked) }
                                Text {
                                    width: parent.width
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 15
                                    color: AppTheme.ink
                                }
                                Text {
                                    width: parent.width
                                    text: modelData.summary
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
}
