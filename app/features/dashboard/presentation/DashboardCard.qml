import QtQuick
import Quorvel.Kit
import Quorvel.Dashboard

// A white card with a title and its rows, or a grey line when it has none.
Rectangle {
    id: card
    property string title: ""
    property string emptyText: ""
    // A list model (its count and rows); each row component gets the row as `row`.
    property var rows: null
    property Component rowDelegate: null

    implicitHeight: column.implicitHeight + 40
    radius: 20
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 10
        Text {
            text: card.title
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            visible: !card.rows || card.rows.count === 0
            text: card.emptyText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
        }
        Repeater {
            model: card.rows
            delegate: Loader {
                required property var model
                width: column.width // qmllint disable unqualified
                sourceComponent: card.rowDelegate // qmllint disable unqualified
                onLoaded: item.row = model
            }
        }
    }
}
