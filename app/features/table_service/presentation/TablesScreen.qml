import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Auth
import Quorvel.TableService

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
        onRetry: screen.model.retry()
        loaded: Component {
            Item {
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 0

                    GridLayout {
                        id: header
                        visible: !screen.model.showsNoRoomsCard // qmllint disable unqualified
                        Layout.fillWidth: true
                        columns: screen.model.actionsBelowChips ? 1 : 2 // qmllint disable unqualified
                        columnSpacing: 16
                        rowSpacing: 12

                        Flow {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 12
                            Repeater {
                                model: screen.model.chips // qmllint disable unqualified
                                delegate: FloorChip {
                                    id: roomChip
                                    required roomId
                                    required label
                                    required openBill
                                    selected: roomChip.roomId === screen.model.shownRoomId // qmllint disable unqualified
                                    openBillText: screen.model.texts.openBillHere // qmllint disable unqualified
                                    editing: screen.model.editing // qmllint disable unqualified
                                    onTapped: screen.model.pressChip(roomChip.roomId) // qmllint disable unqualified
                                    onDroppedOn: function(draggedRoomId) { screen.editor.dropRoomOnChip(draggedRoomId, roomChip.roomId) }
                                }
                            }
                            FloorChip {
                                visible: screen.model.editing // qmllint disable unqualified
                                label: screen.model.texts.addRoom // qmllint disable unqualified
                                icon: "add"
                                onTapped: screen.editor.pressAddRoom() // qmllint disable unqualified
                            }
                        }

                        Column {
                            Layout.alignment: Qt.AlignRight | Qt.AlignTop
                            Layout.preferredWidth: implicitWidth
                            Layout.preferredHeight: implicitHeight
                            AppActionBar {
                                visible: screen.model.editing // qmllint disable unqualified
                                busy: screen.editor.saving // qmllint disable unqualified
                                actions: [addTableAction, screen.editor.cancelAction, doneAction] // qmllint disable unqualified
                            }
                            PermissionGate {
                                permission: "tablesWrite"
                                AppActionBar {
                                    visible: !screen.model.editing // qmllint disable unqualified
                                    actions: [editLayoutAction] // qmllint disable unqualified
                                }
                            }
                        }
                    }

                    Text {
                        visible: screen.model.hint.length > 0 // qmllint disable unqualified
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: screen.model.hint // qmllint disable unqualified
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                    }
                    Text {
                        visible: screen.model.overlapMessage.length > 0 // qmllint disable unqualified
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: screen.model.overlapMessage // qmllint disable unqualified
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
                        Layout.topMargin: screen.model.showsNoRoomsCard ? 0 : 16 // qmllint disable unqualified
                        onWidthChanged: screen.model.setFloorWidth(width) // qmllint disable unqualified
                        Component.onCompleted: screen.model.setFloorWidth(width) // qmllint disable unqualified

                        // No rooms and nothing to place, or rooms missing while tables wait.
                        Column {
                            visible: !screen.model.hasRoom // qmllint disable unqualified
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
                                        text: screen.model.editing ? screen.model.texts.addRoomToPlace : screen.model.texts.noRoomsYet // qmllint disable unqualified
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
                                            visible: !screen.model.editing // qmllint disable unqualified
                                            actions: [addFirstRoomAction] // qmllint disable unqualified
                                        }
                                    }
                                }
                            }
                        }

                        FloorRoomView {
                            id: roomView
                            objectName: "roomView"
                            visible: screen.model.hasRoom && !screen.model.floorHidden // qmllint disable unqualified
                            width: screen.editor.hasPanel && !screen.model.narrow ? parent.width - 376 : parent.width // qmllint disable unqualified
                            height: parent.height
                            model: screen.model // qmllint disable unqualified
                            editor: screen.editor // qmllint disable unqualified
                        }

                        // The no-room area's tray: taps only.
                        NotPlacedTray {
                            visible: !screen.model.hasRoom && screen.model.hasTray // qmllint disable unqualified
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            model: screen.model // qmllint disable unqualified
                            editor: screen.editor // qmllint disable unqualified
                            draggable: false
                        }

                        Loader {
                            active: screen.editor.hasPanel // qmllint disable unqualified
                            x: screen.model.narrow ? 0 : parent.width - width // qmllint disable unqualified
                            width: screen.model.narrow ? parent.width : 360 // qmllint disable unqualified
                            height: parent.height
                            sourceComponent: TablePanel {
                                editor: screen.editor // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
    }
}
