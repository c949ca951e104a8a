import QtQuick
import Quorvel.Kit
import Quorvel.TableService

// The tables without a valid place: "Not Placed", then one chip per table in a scrolling row.
// Tappable always; draggable onto the floor in Edit Layout through the room view that hosts it.
Column {
    id: tray
    required property TablesScreenModel model
    required property FloorLayoutEditorModel editor
    property bool draggable: false
    // The room view carrying drags (startDrag, moveDrag, endDrag); none in the no-room area.
    property var dragHost: null

    height: 94
    spacing: 10

    Text {
        text: tray.model.texts.notPlaced
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: AppTheme.ink
    }

    ListView {
        width: parent.width
        height: 56
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        interactive: !tray.draggable
        model: tray.model.trayTableList
        delegate: Rectangle {
            id: trayChip
            required property string tableId
            required property string name
            required property color statusColor
            required property string problem
            required property int shape
            required property int seats
            required property int tableRotation
            height: 56
            width: trayRow.implicitWidth + 28
            radius: 14
            color: "white"
            border.color: AppTheme.outline
            opacity: trayDrag.active ? 0.3 : 1

            TapHandler { onTapped: tray.model.tapTable(trayChip.tableId) } // qmllint disable unqualified
            DragHandler {
                id: trayDrag
                enabled: tray.draggable && tray.dragHost !== null // qmllint disable unqualified
                target: null
                onActiveChanged: {
                    if (active) {
                        const drag = tray.editor.trayDragOf(trayChip.tableId)
                        const inChip = centroid.position
                        tray.dragHost.startDrag(drag, trayChip.shape, trayChip.seats, trayChip.tableRotation,
                                                trayChip.statusColor, trayChip.name, inChip, trayChip.width)
                        tray.dragHost.moveDrag(centroid.scenePosition)
                    } else {
                        tray.dragHost.endDrag()
                    }
                }
                onCentroidChanged: if (active) tray.dragHost.moveDrag(centroid.scenePosition) // qmllint disable unqualified
            }

            Row {
                id: trayRow
                anchors.centerIn: parent
                spacing: 10
                Rectangle {
                    width: 12; height: 12; radius: 6
                    anchors.verticalCenter: parent.verticalCenter
                    color: trayChip.statusColor
                }
                Text {
                    width: Math.min(implicitWidth, 160)
                    anchors.verticalCenter: parent.verticalCenter
                    text: trayChip.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily
                    font.bold: true
                    font.pixelSize: 16
                    color: AppTheme.ink
                }
                TableLiveStatus {
                    anchors.verticalCenter: parent.verticalCenter
                    tableId: trayChip.tableId
                }
                Text {
                    visible: text.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: trayChip.problem
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "#8E3434"
                }
            }
        }
    }
}
