import QtQuick
import Quorvel.Kit
import Quorvel

// A page with nothing but a message: a location the app does not know.
Rectangle {
    id: page
    property string headline: ""
    property string message: ""
    color: AppTheme.pageBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(420, page.width - 48)
        spacing: 10
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "info"
            size: 40
            color: AppTheme.muted
        }
        Text {
            width: parent.width
            visible: page.headline.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.headline
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            objectName: "unavailableText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.message
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
    }
}
