import QtQuick
import Quorvel.Kit
import Quorvel.TableService

// A drawn table's label: its name (bold, one line) over its live status, scaled down as needed to
// fit the box inside the table's top. When that would take the name below a readable size (a
// small round table, a long name), the label stands under the table instead, at a small but
// readable size; only a name too long even there is cut with an ellipsis. It ignores the pointer.
Item {
    id: area
    property rect box: Qt.rect(0, 0, 1, 1)
    // The table's footprint, in the same coordinates as `box`.
    property size footprint: Qt.size(1, 1)
    property string tableId: ""
    property string name: ""
    // The floor beside the footprint, left and right of it: a label under the table stays on the
    // floor, where the floor's edge would cut it ("able 1").
    property real floorLeft: Infinity
    property real floorRight: Infinity

    // The smallest scale of the 16 px name inside the top (about 10 px).
    readonly property real smallest: 0.625
    readonly property real naturalWidth: Math.max(nameText.implicitWidth, liveStatus.implicitWidth)
    readonly property real insideFit: Math.min(1, area.height / Math.max(1, label.implicitHeight),
                                               area.width / Math.max(1, naturalWidth))
    readonly property bool under: insideFit < smallest
    // How far the label under the table moves sideways to stay on the floor.
    readonly property real underShift: {
        const shown = label.width * label.scale
        const left = (footprint.width - shown) / 2
        const right = left + shown
        if (left < -floorLeft) return -floorLeft - left
        if (right > footprint.width + floorRight) return Math.max(-floorLeft - left, footprint.width + floorRight - right)
        return 0
    }

    x: box.x
    y: box.y
    width: box.width
    height: box.height
    enabled: false

    Rectangle {
        visible: area.under
        x: label.x + (label.width - label.width * label.scale) / 2 - 4
        y: label.y + (label.height - label.height * label.scale) / 2 - 2
        width: label.width * label.scale + 8
        height: label.height * label.scale + 4
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.85)
    }

    Column {
        id: label
        // Under the table: centred on the footprint, just below it.
        x: area.under ? (area.footprint.width - width) / 2 - area.box.x + area.underShift : (area.width - width) / 2
        y: area.under ? area.footprint.height - area.box.y + 2 - (height - height * scale) / 2
                      : (area.height - height) / 2
        spacing: 2
        scale: area.under ? 0.75 : area.insideFit
        Text {
            id: nameText
            objectName: "tableName"
            // Cut only past three footprints' width under the table.
            readonly property bool elideAllowed: area.under
            width: Math.min(implicitWidth, area.under ? Math.max(3 * area.footprint.width, 160) / label.scale
                                                      : area.width / label.scale)
            anchors.horizontalCenter: parent.horizontalCenter
            text: area.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.fontFamily
            font.bold: true
            font.pixelSize: 16
            color: AppTheme.ink
        }
        TableLiveStatus {
            id: liveStatus
            anchors.horizontalCenter: parent.horizontalCenter
            tableId: area.tableId
            centred: true
        }
    }
}
