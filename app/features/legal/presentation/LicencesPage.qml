import QtQuick
import Quorvel.Kit
import Quorvel.Legal

// The open-source licences: the app's name, version and legal notice, then every registered
// licence with its packages and text.
AppScrollArea {
    id: page
    property string version: ""
    property string notice: ""
    property RowListModel licences: null

    contentWidth: width
    contentHeight: column.height + 48

    Column {
        id: column
        y: 24
        width: Math.min(760, page.width - 32)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16

        Text {
            text: LegalTexts.appName
            textFormat: Text.PlainText
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            text: page.version
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Text {
            width: parent.width
            text: page.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Repeater {
            model: page.licences
            delegate: Rectangle {
                id: licenceCard
                required property string packages
                required property string text
                objectName: "licence"
                width: column.width // qmllint disable unqualified
                height: licenceColumn.implicitHeight + 32
                radius: 16
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.outline
                Column {
                    id: licenceColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Text {
                        width: parent.width
                        text: licenceCard.packages
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        text: licenceCard.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
}
