import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// The dish table's column titles, each at its cell of `cellEdges` (MenuDishesTab's x and width
// pairs), centred on the line.
Item {
    id: cells
    required property var cellEdges
    required property var titles

    Text {
        x: cells.cellEdges[0]
        y: Math.round((cells.height - height) / 2)
        width: cells.cellEdges[1]
        text: cells.titles[0]
        textFormat: Text.PlainText
        readonly property bool elideAllowed: true
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
        color: AppTheme.muted
    }
    Text {
        x: cells.cellEdges[2]
        y: Math.round((cells.height - height) / 2)
        width: cells.cellEdges[3]
        text: cells.titles[1]
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
        color: AppTheme.muted
    }
    Text {
        x: cells.cellEdges[4]
        anchors.verticalCenter: parent.verticalCenter
        text: cells.titles[2]
        font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
        color: AppTheme.muted
    }
    Text {
        x: cells.cellEdges[6]
        anchors.verticalCenter: parent.verticalCenter
        text: cells.titles[3]
        font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
        color: AppTheme.muted
    }
}
