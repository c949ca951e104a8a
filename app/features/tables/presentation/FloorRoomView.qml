import QtQuick
import Quorvel

// The shown room drawn to scale: the floor box (background, grid in Edit Layout, tables painted
// at the cell size), pan and zoom, and the Not Placed tray beneath.
Item {
    id: view
    required property TablesScreenModel model
    readonly property bool withTray: model.trayTableList.count > 0
    readonly property real cellSize: model.cellSizeFor(width, height, withTray)
    readonly property real viewportHeight: withTray ? height - 110 : height

    Item {
        id: viewport
        width: view.width
        height: Math.max(0, view.viewportHeight)
        clip: true
        visible: view.cellSize > 0

        Item {
            id: zoomed
            width: viewport.width
            height: viewport.height
            transform: Matrix4x4 { id: zoomMatrix }

            Rectangle {
                id: floorBox
                width: view.model.roomColumns * view.cellSize
                height: view.model.roomRows * view.cellSize
                anchors.centerIn: parent
                radius: 24
                color: "white"
                border.color: AppTheme.outline

                FloorGridItem {
                    anchors.fill: parent
                    visible: view.model.editing
                    cellSize: view.cellSize
                    columns: view.model.roomColumns
                    rows: view.model.roomRows
                }

                Repeater {
                    model: view.model.floorTables
                    delegate: FloorTableItem {
                        id: drawn
                        required property string tableId
                        required property string name
                        required property string statusLabel
                        required property int column
                        required property int row
                        required statusColor
                        required tableRotation
                        required selected
                        required overlapping
                        required shape
                        required seats
                        x: column * view.cellSize
                        y: row * view.cellSize
                        width: footprintWidth
                        height: footprintHeight
                        cellSize: view.cellSize
                        TapHandler { onTapped: view.model.tapTable(drawn.tableId) }

                        Item {
                            id: labelArea
                            x: drawn.labelBox.x
                            y: drawn.labelBox.y
                            width: drawn.labelBox.width
                            height: drawn.labelBox.height
                            Column {
                                id: label
                                anchors.centerIn: parent
                                spacing: 2
                                readonly property real fit: Math.min(1, labelArea.height / Math.max(1, implicitHeight))
                                scale: fit
                                Text {
                                    width: Math.min(implicitWidth, labelArea.width / label.fit)
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: drawn.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    horizontalAlignment: Text.AlignHCenter
                                    font.bold: true
                                    font.pixelSize: 16
                                    color: AppTheme.ink
                                }
                                Text {
                                    width: Math.min(implicitWidth, labelArea.width / label.fit)
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: drawn.statusLabel
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignHCenter
                                    font.pixelSize: 13
                                    color: drawn.statusColor
                                }
                            }
                        }
                    }
                }
            }
        }

        PinchHandler {
            target: null
            property real lastScale: 1
            onActiveChanged: lastScale = 1
            onActiveScaleChanged: {
                zoomMatrix.matrix = view.model.zoomed(zoomMatrix.matrix, activeScale / lastScale, centroid.position)
                lastScale = activeScale
            }
        }
    }

    Column {
        visible: view.withTray
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 94
        spacing: 10
        Text {
            text: view.model.notPlacedText
            textFormat: Text.PlainText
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
            model: view.model.trayTableList
            delegate: Rectangle {
                id: trayChip
                required property string tableId
                required property string name
                required property string statusLabel
                required property color statusColor
                required property string problem
                height: 56
                width: trayRow.implicitWidth + 28
                radius: 14
                color: "white"
                border.color: AppTheme.outline
                TapHandler { onTapped: view.model.tapTable(trayChip.tableId) }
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
                        font.bold: true
                        font.pixelSize: 16
                        color: AppTheme.ink
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: trayChip.statusLabel
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: trayChip.statusColor
                    }
                    Text {
                        visible: text.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: trayChip.problem
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: "#8E3434"
                    }
                }
            }
        }
    }
}
