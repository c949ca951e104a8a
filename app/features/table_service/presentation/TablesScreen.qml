import QtQuick
import QtQuick.Layouts
import Quorvel

// The Tables page: room chips and actions, the hint and overlap lines, the floor of the shown
// room with its tray, and the open table panel. Every decision is the model's.
Item {
    id: screen
    property string tableId: ""
    property bool autoStartPayment: false
    property TablesScreenModel model: ownModel
    readonly property FloorLayoutEditorModel editor: model.editor

    TablesScreenModel {
        id: ownModel
        tableId: screen.tableId
        autoStartPayment: screen.autoStartPayment
    }

    AppAction {
        id: editLayoutAction
        label: screen.model.texts.editLayout
        icon: "move"
        kind: AppAction.Action
        handler: function() { screen.model.openEditLayout() }
    }
    AppAction {
        id: addTableAction
        label: screen.model.texts.addTable
        icon: "add"
        kind: AppAction.Action
        handler: screen.editor.canAddTable ? function() { screen.editor.startAddTable() } : null
    }
    AppAction {
        id: doneAction
        label: screen.model.texts.done
        kind: AppAction.Main
        handler: function() { screen.editor.pressDone() }
    }
    AppAction {
        id: addFirstRoomAction
        label: screen.model.texts.addRoom
        icon: "add"
        kind: AppAction.Main
        handler: function() { screen.model.pressAddRoomOnCard() }
    }

    AsyncDataView {
        anchors.fill: parent
        fact: screen.model.floorFact
        source: AsyncDataSource.Ledger
        errorTitle: screen.model.errorTitle
        retry: function() { screen.model.retry() }
        loaded: Component {
            Item {
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 0

                    GridLayout {
                        id: header
                        visible: !screen.model.showsNoRoomsCard
                        Layout.fillWidth: true
                        columns: screen.model.actionsBelowChips ? 1 : 2
                        columnSpacing: 16
                        rowSpacing: 12

                        Flow {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 12
                            Repeater {
                                model: screen.model.chips
                                delegate: FloorChip {
                                    id: roomChip
                                    required roomId
                                    required label
                                    required openBill
                                    selected: roomChip.roomId === screen.model.shownRoomId
                                    openBillText: screen.model.texts.openBillHere
                                    editing: screen.model.editing
                                    onTapped: screen.model.pressChip(roomChip.roomId)
                                    onDroppedOn: function(draggedRoomId) { screen.editor.dropRoomOnChip(draggedRoomId, roomChip.roomId) }
                                }
                            }
                            FloorChip {
                                visible: screen.model.editing
                                label: screen.model.texts.addRoom
                                icon: "add"
                                onTapped: screen.editor.pressAddRoom()
                            }
                        }

                        Column {
                            Layout.alignment: Qt.AlignRight | Qt.AlignTop
                            Layout.preferredWidth: implicitWidth
                            Layout.preferredHeight: implicitHeight
                            AppActionBar {
                                visible: screen.model.editing
                                busy: screen.editor.saving
                                actions: [addTableAction, screen.editor.cancelAction, doneAction]
                            }
                            PermissionGate {
                                permission: "tablesWrite"
                                AppActionBar {
                                    visible: !screen.model.editing
                                    actions: [editLayoutAction]
                                }
                            }
                        }
                    }

                    Text {
                        visible: screen.model.hint.length > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: screen.model.hint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                    }
                    Text {
                        visible: screen.model.overlapMessage.length > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: screen.model.overlapMessage
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: "#8E3434"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }

                    Item {
                        id: floorArea
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.topMargin: screen.model.showsNoRoomsCard ? 0 : 16
                        onWidthChanged: screen.model.setFloorWidth(width)
                        Component.onCompleted: screen.model.setFloorWidth(width)

                        // No rooms and nothing to place, or rooms missing while tables wait.
                        Column {
                            visible: !screen.model.hasRoom
                            width: parent.width
                            spacing: 16
                            Rectangle {
                                objectName: "noRoomsCard"
                                width: parent.width
                                height: Math.max(80, cardRow.implicitHeight + 32)
                                radius: 16
                                color: "white"
                                border.color: AppTheme.outline
                                RowLayout {
                                    id: cardRow
                                    anchors.fill: parent
                                    anchors.leftMargin: 20
                                    anchors.rightMargin: 16
                                    spacing: 12
                                    Text {
                                        Layout.fillWidth: true
                                        text: screen.model.editing ? screen.model.texts.addRoomToPlace : screen.model.texts.noRoomsYet
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: AppTheme.muted
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 16
                                    }
                                    PermissionGate {
                                        permission: "tablesWrite"
                                        Layout.preferredWidth: implicitWidth
                                        Layout.preferredHeight: implicitHeight
                                        AppActionBar {
                                            visible: !screen.model.editing
                                            actions: [addFirstRoomAction]
                                        }
                                    }
                                }
                            }
                        }

                        FloorRoomView {
                            id: roomView
                            objectName: "roomView"
                            visible: screen.model.hasRoom && !screen.model.floorHidden
                            width: screen.editor.hasPanel && !screen.model.narrow ? parent.width - 376 : parent.width
                            height: parent.height
                            model: screen.model
                            editor: screen.editor
                        }

                        // The no-room area's tray: taps only.
                        NotPlacedTray {
                            visible: !screen.model.hasRoom && screen.model.hasTray
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            model: screen.model
                            editor: screen.editor
                            draggable: false
                        }

                        Loader {
                            active: screen.editor.hasPanel
                            x: screen.model.narrow ? 0 : parent.width - width
                            width: screen.model.narrow ? parent.width : 360
                            height: parent.height
                            sourceComponent: TablePanel {
                                editor: screen.editor
                            }
                        }
                    }
                }
            }
        }
    }
}
