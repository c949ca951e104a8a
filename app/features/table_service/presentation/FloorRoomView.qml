import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.TableService

// The shown room drawn to scale: in Edit Layout the Width and Height sliders, then the floor box
// (background, grid, drop outline, tables painted at the cell size) in a pan-and-zoom viewport,
// and the Not Placed tray beneath. Drags report pointers in cells; the model decides.
Item {
    id: view
    required property TablesScreenModel model
    required property FloorLayoutEditorModel editor
    readonly property bool sliders: model.editing
    readonly property bool withTray: model.hasTray
    readonly property real cellSize: model.cellSizeFor(floorPart.width, floorPart.height, model.roomColumns, model.roomRows,
                                                       withTray)
    readonly property real zoom: model.zoomOfTransform(zoomMatrix.matrix)
    // The pan and zoom of the floor: a drag on the floor pans, a pinch zooms.
    property alias viewTransform: zoomMatrix.matrix
    // Another room starts whole: no zoom, no pan.
    readonly property string roomId: model.shownRoomId
    onRoomIdChanged: zoomMatrix.matrix = Qt.matrix4x4()

    // The drag in progress: the model's drag map and where the pointer holds the picture.
    property var activeDrag: null
    property point anchor: Qt.point(0, 0)

    function cellsAtScene(scenePoint) {
        const inViewport = viewport.mapFromItem(null, scenePoint.x, scenePoint.y)
        return view.model.cellsAt(zoomMatrix.matrix, Qt.point(inViewport.x, inViewport.y),
                                  Qt.point(floorBox.x, floorBox.y), view.cellSize)
    }
    // Whether a scene point is on a drawn table (its footprint's empty corners are floor).
    function tableAt(scenePoint) {
        for (let i = floorBox.children.length - 1; i >= 0; --i) {
            const child = floorBox.children[i]
            if (child.tableId === undefined) continue
            const local = child.mapFromItem(null, scenePoint.x, scenePoint.y)
            if (child.contains(Qt.point(local.x, local.y))) return true
        }
        return false
    }
    // A table with a shape is pictured at the zoomed cell size, held at its grab point; one
    // without a shape is pictured as its chip, held where the pointer took it.
    function startDrag(drag, shape, seats, rotation, colour, name, inChip, chipWidth) {
        activeDrag = drag
        ghostTable.shape = shape
        ghostTable.seats = seats
        ghostTable.tableRotation = rotation
        ghostTable.statusColor = colour
        ghostChipName.text = name
        ghostChip.width = chipWidth
        if (drag.hasGrab)
            anchor = Qt.point(drag.grabX * cellSize * zoom, drag.grabY * cellSize * zoom)
        else
            anchor = inChip
    }
    function moveDrag(scenePoint) {
        if (!activeDrag) return
        const local = dragLayer.mapFromItem(null, scenePoint.x, scenePoint.y)
        ghost.x = local.x - anchor.x
        ghost.y = local.y - anchor.y
        view.editor.dragMoved(activeDrag, cellsAtScene(scenePoint))
    }
    function endDrag() {
        if (!activeDrag) return
        const drag = activeDrag
        activeDrag = null
        view.editor.dragDropped(drag)
    }

    // Width above the floor after a 56-pixel indent; Height in a 56-pixel column on its left.
    RoomSizeSlider {
        id: widthSlider
        visible: view.sliders
        x: 56
        width: view.width - 56
        label: view.model.texts.widthLabel
        value: view.model.roomColumns
        onMoved: function(value) { view.editor.moveWidthSlider(value) }
    }
    RoomSizeSlider {
        id: heightSlider
        visible: view.sliders
        y: widthSlider.height
        width: 56
        height: view.height - widthSlider.height - (view.withTray ? 110 : 0)
        vertical: true
        label: view.model.texts.heightLabel
        value: view.model.roomRows
        onMoved: function(value) { view.editor.moveHeightSlider(value) }
    }

    Item {
        id: floorPart
        x: view.sliders ? 56 : 0
        y: view.sliders ? widthSlider.height : 0
        width: view.width - x
        height: view.height - y

        Item {
            id: viewport
            width: floorPart.width
            height: Math.max(0, view.withTray ? floorPart.height - 110 : floorPart.height)
            clip: true
            visible: view.cellSize > 0

            Item {
                id: zoomed
                width: viewport.width
                height: viewport.height
                transform: Matrix4x4 { id: zoomMatrix }

                Rectangle {
                    id: floorBox
                    objectName: "floorBox"
                    width: view.model.roomColumns * view.cellSize
                    height: view.model.roomRows * view.cellSize
                    x: (zoomed.width - width) / 2
                    y: (zoomed.height - height) / 2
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

                    Rectangle {
                        objectName: "dropOutline"
                        readonly property var cells: view.editor.dropOutline
                        readonly property color ink: cells.fits ? "#11817B" : "#8E3434"
                        visible: cells.shown === true
                        x: (cells.x || 0) * view.cellSize
                        y: (cells.y || 0) * view.cellSize
                        width: (cells.width || 0) * view.cellSize
                        height: (cells.height || 0) * view.cellSize
                        radius: 12
                        border.width: 2
                        border.color: ink
                        color: Qt.rgba(ink.r, ink.g, ink.b, 0.08)
                    }

                    Repeater {
                        model: view.model.floorTables
                        delegate: FloorTableItem {
                            id: drawn
                            required property string tableId
                            required property string name
                            required property int column
                            required property int row
                            required statusColor
                            required tableRotation
                            required selected
                            required overlapping
                            required shape
                            required seats
                            x: column * view.cellSize // qmllint disable unqualified
                            y: row * view.cellSize // qmllint disable unqualified
                            width: footprintWidth
                            height: footprintHeight
                            cellSize: view.cellSize // qmllint disable unqualified
                            opacity: tableDrag.active ? 0.3 : 1
                            TapHandler { onTapped: view.model.tapTable(drawn.tableId) } // qmllint disable unqualified
                            DragHandler {
                                id: tableDrag
                                enabled: view.model.editing // qmllint disable unqualified
                                target: null
                                grabPermissions: PointerHandler.CanTakeOverFromAnything
                                onActiveChanged: {
                                    if (active) {
                                        const at = centroid.pressPosition
                                        const drag = view.editor.floorDragOf(drawn.tableId, at.x, at.y, view.cellSize)
                                        view.startDrag(drag, drawn.shape, drawn.seats, drawn.tableRotation,
                                                       drawn.statusColor, drawn.name, at, 0)
                                        view.moveDrag(centroid.scenePosition)
                                    } else {
                                        view.endDrag()
                                    }
                                }
                                onCentroidChanged: if (active) view.moveDrag(centroid.scenePosition) // qmllint disable unqualified
                            }

                            FloorTableLabel {
                                box: drawn.labelBox
                                footprint: Qt.size(drawn.footprintWidth, drawn.footprintHeight)
                                tableId: drawn.tableId
                                name: drawn.name
                                floorLeft: drawn.x
                                floorRight: floorBox.width - drawn.x - drawn.width // qmllint disable unqualified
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
                    const scaled = view.model.zoomed(zoomMatrix.matrix, activeScale / lastScale, centroid.position)
                    zoomMatrix.matrix = view.model.panned(scaled, Qt.point(0, 0), Qt.size(viewport.width, viewport.height))
                    lastScale = activeScale
                }
            }
            // A drag that no table takes (on empty floor, or anywhere outside Edit Layout) pans. A
            // press on a table in Edit Layout belongs to the table's own drag, which may take the
            // pointer over from here.
            DragHandler {
                id: panDrag
                target: null
                grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
                property vector2d lastTranslation: Qt.vector2d(0, 0)
                property bool pans: true
                onGrabChanged: function(transition, point) {
                    if (transition === PointerDevice.GrabPassive)
                        pans = view.model.pressPans(view.tableAt(point.scenePressPosition))
                }
                onActiveChanged: lastTranslation = Qt.vector2d(0, 0)
                onTranslationChanged: {
                    if (!active || !pans || view.activeDrag) return
                    const step = translation.minus(lastTranslation)
                    lastTranslation = translation
                    zoomMatrix.matrix = view.model.panned(zoomMatrix.matrix, Qt.point(step.x, step.y),
                                                          Qt.size(viewport.width, viewport.height))
                }
            }
        }

        NotPlacedTray {
            visible: view.withTray
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            model: view.model
            editor: view.editor
            draggable: view.model.editing
            dragHost: view
        }
    }

    // The dragged picture, above everything and unzoomed.
    Item {
        id: dragLayer
        anchors.fill: parent
        z: 100
        Item {
            id: ghost
            visible: view.activeDrag !== null
            FloorTableItem {
                id: ghostTable
                objectName: "dragPicture"
                visible: view.activeDrag !== null && view.activeDrag.hasGrab === true
                cellSize: view.cellSize * view.zoom
                width: footprintWidth
                height: footprintHeight
            }
            Rectangle {
                id: ghostChip
                visible: view.activeDrag !== null && view.activeDrag.hasGrab !== true
                height: 56
                radius: 14
                color: "white"
                border.color: AppTheme.outline
                Text {
                    id: ghostChipName
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 20)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.bold: true
                    font.pixelSize: 16
                    color: AppTheme.ink
                }
            }
        }
    }
}
