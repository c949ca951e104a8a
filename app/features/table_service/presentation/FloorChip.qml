import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.TableService

// A room chip: teal when selected, the open-bill mark, and while editing a drag handle: a room
// chip dragged onto another room's chip moves the room there.
Item {
    id: chip
    property string roomId: ""
    property string label: ""
    property string icon: ""
    property bool selected: false
    property bool openBill: false
    property string openBillText: ""
    property bool editing: false
    readonly property bool draggable: editing && roomId.length > 0
    signal tapped()
    signal droppedOn(string draggedRoomId)

    implicitWidth: face.implicitWidth
    implicitHeight: 48
    z: chipDrag.active ? 10 : 0

    component Face: Rectangle {
        id: faceRoot
        property bool asSelected: false
        property bool handle: false
        property bool editMark: false
        property string text: ""
        property string iconName: ""
        property bool billMark: false
        property string billText: ""
        implicitWidth: Math.min(row.implicitWidth + 32, 320)
        implicitHeight: 48
        radius: 14
        color: asSelected ? AppTheme.teal : "white"
        border.width: asSelected ? 0 : 1
        border.color: AppTheme.outline
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                visible: faceRoot.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: faceRoot.iconName
                size: 18
                color: faceRoot.asSelected ? "white" : AppTheme.ink
            }
            Text {
                width: Math.min(implicitWidth, 240)
                anchors.verticalCenter: parent.verticalCenter
                text: faceRoot.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: faceRoot.asSelected ? "white" : AppTheme.ink
            }
            AppIcon {
                visible: faceRoot.editMark
                anchors.verticalCenter: parent.verticalCenter
                name: "edit"
                size: 16
                color: faceRoot.asSelected ? "white" : AppTheme.muted
            }
            Rectangle {
                visible: faceRoot.billMark
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: "white"
                Accessible.name: faceRoot.billText
                AppIcon {
                    anchors.centerIn: parent
                    name: "info"
                    size: 18
                    color: "#B45309"
                }
                HoverHandler { id: billHover }
                ToolTip.visible: billHover.hovered
                ToolTip.text: faceRoot.billText
            }
            AppIcon {
                visible: faceRoot.handle
                anchors.verticalCenter: parent.verticalCenter
                name: "drag_handle"
                size: 18
                color: faceRoot.asSelected ? "white" : AppTheme.muted
            }
        }
    }

    Face {
        id: face
        text: chip.label
        iconName: chip.icon
        asSelected: chip.selected
        editMark: chip.selected && chip.draggable
        billMark: chip.openBill
        billText: chip.openBillText
        handle: chip.draggable
        opacity: chipDrag.active ? 0.4 : 1
        TapHandler { onTapped: chip.tapped() }
    }

    // The picture that follows the pointer: the label as a selected chip with the handle.
    Face {
        id: ghost
        visible: chipDrag.active
        text: chip.label
        asSelected: true
        handle: true
        Drag.keys: ["quorvel-room"]
        Drag.source: chip
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
    }

    DragHandler {
        id: chipDrag
        enabled: chip.draggable
        target: ghost
        onActiveChanged: {
            // Held in a local: a drop that reorders the rooms rebuilds the chips, and this chip's
            // context is gone before the handler ends.
            const dragged = ghost
            if (active) {
                dragged.Drag.active = true
            } else {
                dragged.Drag.drop()
                dragged.Drag.active = false
                dragged.x = 0
                dragged.y = 0
            }
        }
    }

    DropArea {
        anchors.fill: parent
        enabled: chip.draggable
        keys: ["quorvel-room"]
        onDropped: function(event) {
            const from = event.source
            // A chip never accepts itself.
            if (from && from !== chip && from.roomId !== undefined) chip.droppedOn(from.roomId)
        }
    }
}
