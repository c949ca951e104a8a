import QtQuick
import Quorvel.Kit

// A titled section of a page or dialog, boxed in a card or bare.
Rectangle {
    id: section
    property string title: ""
    property string subtitle: ""
    property Component titleActions: null
    default property alias content: holder.data
    property bool fillHeight: false
    property real minimumHeight: 0
    property bool boxed: true
    property bool inDialog: false
    readonly property real inset: 18

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, column.implicitHeight + inset * 2)
    radius: inDialog ? 14 : 24
    color: boxed ? AppTheme.surface : "transparent"
    border.width: boxed ? 1 : 0
    border.color: AppTheme.outline

    Column {
        id: column
        x: section.inset
        y: section.inset
        width: section.width - section.inset * 2
        spacing: 8
        AppSectionTitle {
            visible: section.title.length > 0
            width: parent.width
            text: section.title
            trailing: section.titleActions
        }
        Text {
            visible: section.subtitle.length > 0
            width: parent.width
            text: section.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.muted
        }
        Item {
            id: holder
            width: parent.width
            height: section.fillHeight
                    ? Math.max(childrenRect.height, section.height - section.inset * 2 - y)
                    : childrenRect.height
            implicitHeight: childrenRect.height
        }
    }
}
