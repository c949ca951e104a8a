import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// One row of a menu list. Beside the detail, a selected row reaches into the detail card's
// border (no border on its end side) while the others are inset by 18 px.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool selected: false
    property color accent: AppTheme.teal
    property alias leading: leadingRow.children
    property Component trailing: null
    // The MenuMasterDetail the row stands in (its place and open step).
    property MenuMasterDetail master: null
    readonly property int place: master ? master.place : 1
    readonly property bool besideSelected: selected && place === 0
    signal tapped()

    implicitHeight: content.implicitHeight + 28
    width: parent ? parent.width : implicitWidth

    // Beside the detail a selected row runs past its clip by its radius: square end corners, no
    // end border.
    Item {
        width: row.width - (row.place === 0 && !row.selected ? 18 : 0)
        height: row.height
        clip: row.besideSelected
        Rectangle {
            id: face
            width: parent.width + (row.besideSelected ? 20 : 0)
            height: parent.height
            radius: 16
            color: row.selected ? AppTheme.tintOf(row.accent) : AppTheme.lightPanel
            border.width: row.selected ? 2 : 1
            border.color: row.selected ? row.accent : AppTheme.outline
        }
    }

    Row {
        id: content
        x: 14
        y: 14
        width: row.width - (row.place === 0 && !row.selected ? 18 : 0) - 28
        spacing: 12
        Row {
            id: leadingRow
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - leadingRow.width - (trailingLoader.item ? trailingLoader.width + 12 : 0) - 12
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: AppTheme.ink
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: row.selected ? AppTheme.textOnTint(row.accent) : AppTheme.muted
            }
        }
        Loader {
            id: trailingLoader
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.trailing
        }
    }
    TapHandler {
        onTapped: {
            row.tapped()
            if (row.place === 2 && row.master) row.master.openDetails()
        }
    }
}
