import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel

// The Tables page: room chips and actions, the hint and overlap lines, the floor of the shown
// room with its tray, and the open table panel. Every decision is the model's.
Item {
    id: screen
    required property TablesScreenModel model
    property bool mayEdit: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        GridLayout {
            id: header
            Layout.fillWidth: true
            columns: screen.model.actionsBelowChips ? 1 : 2
            columnSpacing: 16
            rowSpacing: 12

            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: screen.model.chips
                    delegate: FloorChip {
                        required property var modelData
                        label: modelData.label
                        selected: modelData.selected
                        openBill: modelData.openBill
                        openBillText: screen.model.openBillText
                        draggableMark: screen.model.editing
                        onTapped: screen.model.selectRoom(modelData.roomId)
                    }
                }
                FloorChip {
                    visible: screen.model.editing
                    label: screen.model.addRoomText
                }
            }

            Row {
                Layout.alignment: Qt.AlignRight | Qt.AlignTop
                spacing: 8
                Button {
                    visible: !screen.model.editing && screen.mayEdit
                    text: screen.model.editLayoutText
                    implicitHeight: 48
                    onClicked: screen.model.openEditLayout()
                }
                Button {
                    visible: screen.model.editing
                    enabled: screen.model.canAddTable && !screen.model.saving
                    text: screen.model.addTableText
                    implicitHeight: 48
                    onClicked: screen.model.startAddTable()
                }
                Button {
                    visible: screen.model.editing
                    enabled: !screen.model.saving
                    text: screen.model.cancelText
                    implicitHeight: 48
                }
                Button {
                    visible: screen.model.editing
                    enabled: !screen.model.saving
                    text: screen.model.doneText
                    implicitHeight: 48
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
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }

        Item {
            id: floorArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 16
            onWidthChanged: screen.model.setFloorWidth(width)
            Component.onCompleted: screen.model.setFloorWidth(width)

            Rectangle {
                visible: screen.model.showsNoRoomsCard
                width: parent.width
                height: 80
                radius: 16
                color: "white"
                border.color: AppTheme.outline
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.model.noRoomsText
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.pixelSize: 16
                }
            }

            FloorRoomView {
                id: roomView
                visible: screen.model.hasRoom && !screen.model.floorHidden
                width: screen.model.hasPanel && !screen.model.narrow ? parent.width - 376 : parent.width
                height: parent.height
                model: screen.model
            }

            Rectangle {
                id: panel
                visible: screen.model.hasPanel
                x: screen.model.narrow ? 0 : parent.width - width
                width: screen.model.narrow ? parent.width : 360
                height: parent.height
                radius: 16
                color: "white"
                border.color: AppTheme.outline
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    Text {
                        Layout.fillWidth: true
                        text: screen.model.panelTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 22
                        font.bold: true
                        color: AppTheme.ink
                    }
                    Button {
                        text: "\u2715"
                        implicitWidth: 48
                        implicitHeight: 48
                        onClicked: screen.model.panelClose()
                    }
                }
                Text {
                    x: 16
                    y: 76
                    width: parent.width - 32
                    visible: text.length > 0
                    text: screen.model.panelHint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.muted
                }
            }
        }
    }
}
