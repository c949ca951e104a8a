import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.TableService

// The open table's panel in Edit Layout: a table of the plan ("Table") or the new one ("New
// Table"); name, seats, shape and room, and its actions. The model checks and applies each.
Rectangle {
    id: panel
    objectName: "tablePanel"
    required property FloorLayoutEditorModel editor
    readonly property bool adding: editor.panelAdding

    radius: 16
    color: "white"
    border.color: AppTheme.outline

    AppAction {
        id: rotateAction
        label: panel.editor.texts.rotate
        icon: "rotate"
        kind: AppAction.Action
        handler: function() { panel.editor.rotateSelected() }
    }
    AppAction {
        id: removeAction
        label: panel.editor.texts.removeFromPlan
        icon: "move_down"
        kind: AppAction.Action
        handler: function() { panel.editor.removeSelectedFromPlan() }
    }
    AppAction {
        id: addAction
        label: panel.editor.texts.addTable
        icon: "add"
        kind: AppAction.Main
        handler: function() { panel.addPending() }
    }

    function addPending() {
        editor.pressAddPendingTable()
        focusErrorField()
    }

    // The topmost field with an error is scrolled into view and takes the focus.
    function focusErrorField() {
        const fields = { name: [nameBox, nameField], seats: [seatsBox, seatsStepper],
                         shape: [shapeBox, shapeTiles.itemAt(0)], room: [roomBox, roomChips.itemAt(0) || roomBox] }
        const field = fields[panel.editor.panelErrorField]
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
            text: panel.editor.panelTitle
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
            ToolTip.text: panel.editor.texts.close
            Accessible.name: panel.editor.texts.close
            contentItem: AppIcon { name: "close"; size: 22; color: AppTheme.ink }
            onClicked: panel.editor.panelClose()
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
                text: panel.editor.panelHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }

            AppField {
                id: nameBox
                Layout.fillWidth: true
                label: panel.editor.texts.tableName
                required: true
                liveError: panel.editor.panelNameProblem
                AppTextField {
                    id: nameField
                    objectName: "tableNameInput"
                    width: parent.width
                    maximumLength: FieldLengths.tableName
                    hasError: panel.editor.panelNameProblem.length > 0
                    text: panel.editor.panelNameText
                    onTextEdited: panel.editor.panelRename(text)
                }
            }

            AppField {
                id: seatsBox
                Layout.fillWidth: true
                label: panel.editor.texts.seats
                required: true
                liveError: panel.editor.panelSeatsError
                AppStepper {
                    id: seatsStepper
                    objectName: "seatsStepper"
                    width: Math.min(parent.width, 260)
                    value: panel.editor.panelSeatCount
                    minimum: 1
                    maximum: 20
                    onChanged: function(value) { panel.editor.panelSeats(value) }
                }
            }

            AppField {
                id: shapeBox
                Layout.fillWidth: true
                label: panel.editor.texts.shape
                required: true
                liveError: panel.editor.panelShapeError
                Row {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        id: shapeTiles
                        model: [{ label: panel.editor.texts.shapeRound, icon: "shape_round" },
                                { label: panel.editor.texts.shapeSquare, icon: "shape_square" },
                                { label: panel.editor.texts.shapeLong, icon: "shape_long" }]
                        delegate: ChoiceTile {
                            required property var modelData
                            required property int index
                            // Whole pixels, so the last tile's border stays inside the card.
                            width: Math.floor((parent.width - 16) / 3)
                            label: modelData.label
                            icon: modelData.icon
                            selected: panel.editor.panelShapeIndex === index // qmllint disable unqualified
                            onTapped: panel.editor.chooseShape(index) // qmllint disable unqualified
                        }
                    }
                }
            }

            AppField {
                id: roomBox
                Layout.fillWidth: true
                label: panel.editor.texts.room
                required: panel.adding
                liveError: panel.editor.panelRoomError
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        id: roomChips
                        model: panel.editor.panelRooms
                        delegate: FloorChip {
                            id: roomChoice
                            required roomId
                            required label
                            selected: roomChoice.roomId === panel.editor.panelRoomId // qmllint disable unqualified
                            onTapped: panel.editor.panelRoom(roomChoice.roomId) // qmllint disable unqualified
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
                 : panel.editor.panelPlaced ? [rotateAction, removeAction, panel.editor.deleteTableAction]
                                           : [panel.editor.deleteTableAction]
    }
}
