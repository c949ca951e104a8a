import QtQuick
import Quorvel.Kit

// A full-width strip: icon, title and message, with its actions at the end.
Rectangle {
    id: strip
    property string icon: ""
    property string title: ""
    property string message: ""
    property list<AppAction> actions

    implicitWidth: 480
    implicitHeight: Math.max(texts.implicitHeight, bar.implicitHeight) + 32
    radius: 20
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    AppIcon {
        id: glyph
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        name: strip.icon
        size: 28
        color: AppTheme.teal
    }
    Column {
        id: texts
        x: glyph.x + glyph.width + 14
        anchors.verticalCenter: parent.verticalCenter
        width: strip.width - x - bar.width - 34
        spacing: 2
        Text {
            width: parent.width
            text: strip.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            color: AppTheme.ink
        }
        Text {
            width: parent.width
            text: strip.message
            textFormat: Text.PlainText
            // What to do next is read whole, however narrow the strip beside its actions.
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.muted
        }
    }
    AppActionBar {
        id: bar
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        // Passed on as it is: Qt 6.4's linter misreads a list given to a list as another type.
        actions: strip.actions // qmllint disable type
        alignment: Qt.AlignRight
    }
}
