import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// The app icon and name inside the brand link, then the page's subtitle.
Column {
    id: header
    property string subtitle: ""
    required property AuthTexts texts
    spacing: 12

    BrandLink {
        width: header.width
        implicitHeight: brand.implicitHeight
        Column {
            id: brand
            spacing: 12
            Rectangle {
                width: 140
                height: 140
                radius: 32
                color: AppTheme.teal
                Text {
                    anchors.centerIn: parent
                    text: header.texts.brandInitial
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 80
                    font.weight: Font.Bold
                }
            }
            Text {
                text: header.texts.brandName
                textFormat: Text.PlainText
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 36
                font.weight: Font.Bold
            }
        }
    }
    Text {
        width: header.width
        text: header.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 17
    }
}
