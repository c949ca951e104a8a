import QtQuick
import Quorvel.Kit

// A labelled field: its label with a required marker, the input, and its error once the form
// was submitted (a live error at once). The caller computes the errors.
AppFieldBase {
    id: field
    default property alias content: holder.data

    implicitWidth: Math.max(column.implicitWidth, 120)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: field.width
        spacing: 6

        Row {
            visible: field.label.length > 0
            width: parent.width
            Text {
                id: labelText
                width: Math.min(implicitWidth, parent.width - (field.required ? marker.implicitWidth : 0))
                text: field.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: field.shownError.length > 0 ? AppTheme.risky : AppTheme.ink
            }
            Text {
                id: marker
                visible: field.required
                text: " *"
                font: labelText.font
                color: AppTheme.risky
            }
        }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
            implicitHeight: childrenRect.height
        }
        Text {
            visible: field.shownError.length > 0
            width: parent.width
            text: field.shownError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.risky
        }
    }
}
