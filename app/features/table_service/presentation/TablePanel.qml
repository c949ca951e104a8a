import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel

// The open table's panel in Edit Layout: a table of the plan ("Table") or the new one ("New
// Table"); name, seats, shape and room, and its actions. The model checks and applies each.
Rectangle {
    id: panel
    objectName: "tablePanel"
    required property TablesScreenModel model
    readonly property bool adding: model.panelAdding

    radius: 16
    color: "white"
    border.color: AppTheme.outline

    AppAction {
        id: rotateAction
        label: panel.model.texts.rotate
        icon: "rotate"
        kind: AppAction.Action
        handler: function() { panel.model.rotateSelected() }
    }
    AppAction {
        id: removeAction
        label: panel.model.texts.removeFromPlan
        icon: "move_down"
        kind: AppAction.Action
        handler: function() { panel.model.removeSelectedFromPlan() }
    }
    AppAction {
        id: addAction
        label: panel.model.texts.addTable
        icon: "add"
        kind: AppAction.Main
        handler: function() { panel.addPending() }
    }

    function addPending() {
        model.pressAddPendingTable()
        focusErrorField()
    }

    // The topmost field with an error is scrolled into view and takes the focus.
    function focusErrorField() {
        const fields = { name: [nameBox, nameField], seats: [seatsBox, seatsStepper],
                         shape: [shapeBox, shapeTiles.itemAt(0)], room: [roomBox, roomChips.itemAt(0) || roomBox] }
        const field = fields[panel.model.panelErrorField]
        if (!field) return
        const top = field[0].mapToItem(form, 0, 0).y
        const bottom = top + field[0].height
        if (top < scroller.contentY) scroller.contentY = top
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height, Math.max(0, scroller.contentHeight - scroller.height))
        field[1].forceActiveFocus()
    }

    RowLayout {
        id: titleRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        Text {
            Layout.fillWidth: true
            text: panel.model.panelTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.ink
        }
        ToolButton {
            implicitWidth: 44
            implicitHeight: 44
            ToolTip.visible: hovered
            ToolTip.text: panel.model.texts.close
            Accessible.name: panel.model.texts.close
            contentItem: AppIcon { name: "close"; size: 22; color: AppTheme.ink }
            onClicked: panel.model.panelClose()
        }
    }

    AppScrollArea {
        id: scroller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleRow.bottom
        anchors.bottom: actionBar.top
        anchors.margins: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 12
        contentHeight: form.implicitHeight

        ColumnLayout {
            id: form
            width: scroller.roomWidth
            spacing: 16

            Text {
                visible: text.length > 0
                Layout.fillWidth: true
                text: panel.model.panelHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }

            AppField {
                id: nameBox
                Layout.fillWidth: true
                label: panel.model.texts.tableName
                required: true
                liveError: panel.model.panelNameProblem
                AppTextField {
                    id: nameField
                    objectName: "tableNameInput"
                    width: parent.width
                    hasError: panel.model.panelNameProblem.length > 0
                    text: panel.model.panelNameText
                    onTextEdited: panel.model.panelRename(text)
                }
            }

            AppField {
                id: seatsBox
                Layout.fillWidth: true
                label: panel.model.texts.seats
                required: true
                liveError: panel.model.panelSeatsError
                AppStepper {
                    id: seatsStepper
                    objectName: "seatsStepper"
                    width: Math.min(parent.width, 260)
                    value: panel.model.panelSeatCount
                    minimum: 1
                    maximum: 20
                    onChanged: function(value) { panel.model.panelSeats(value) }
                }
            }

            AppField {
                id: shapeBox
                Layout.fillWidth: true
                label: panel.model.texts.shape
                required: true
                liveError: panel.model.panelShapeError
                Row {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        id: shapeTiles
                        model: [{ label: panel.model.texts.shapeRound, icon: "shape_round" },
                                { label: panel.model.texts.shapeSquare, icon: "shape_square" },
                                { label: panel.model.texts.shapeLong, icon: "shape_long" }]
                        delegate: ChoiceTile {
                            required property var modelData
                            required property int index
                            // Whole pixels, so the last tile's border stays inside the card.
                            width: Math.floor((parent.width - 16) / 3)
                            label: modelData.label
                            icon: modelData.icon
                            selected: panel.model.panelShapeIndex === index
                            onTapped: panel.model.chooseShape(index)
                        }
                    }
                }
            }

            AppField {
                id: roomBox
                Layout.fillWidth: true
                label: panel.model.texts.room
                required: panel.adding
                liveError: panel.model.panelRoomError
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        id: roomChips
                        model: panel.model.panelRooms
                        delegate: FloorChip {
                            id: roomChoice
                            required roomId
                            required label
                            selected: roomChoice.roomId === panel.model.panelRoomId
                            onTapped: panel.model.panelRoom(roomChoice.roomId)
                        }
                    }
                }
            }
        }
    }

    // The actions stay at the panel's foot, in view however long the form is.
    AppActionBar {
        id: actionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        actions: panel.adding ? [addAction]
                 : panel.model.panelPlaced ? [rotateAction, removeAction, panel.model.deleteTableAction]
                                           : [panel.model.deleteTableAction]
    }
}
