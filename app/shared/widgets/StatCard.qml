import QtQuick
import Quorvel.Kit

// A figure with its title: the value large and never wrapped, shrunk to fit.
Rectangle {
    id: card
    property string title: ""
    property string value: ""
    property string subtitle: ""
    property string icon: ""

    implicitWidth: 210
    implicitHeight: column.implicitHeight + 40
    radius: 24
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 6
        AppIcon { name: card.icon; size: 30; color: AppTheme.teal; visible: card.icon.length > 0 }
        Text {
            width: parent.width
            text: card.value
            textFormat: Text.PlainText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            font.pixelSize: 30
            font.weight: Font.ExtraBold
            font.family: AppTheme.fontFamily
            color: AppTheme.ink
            maximumLineCount: 1
        }
        Text {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.Bold
            font.family: AppTheme.fontFamily
            color: AppTheme.ink
        }
        Text {
            visible: card.subtitle.length > 0
            width: parent.width
            text: card.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font.pixelSize: 13
            font.family: AppTheme.fontFamily
            color: AppTheme.muted
        }
    }
}
