import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// What a menu tab's detail shows with nothing to show: a boxed section, title and message centred.
AppSection {
    id: empty
    property string heading: ""
    property string message: ""
    boxed: true
    fillHeight: true
    Column {
        width: parent ? parent.width : 0
        spacing: 6
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.heading
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: AppTheme.muted
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.muted
        }
    }
}
