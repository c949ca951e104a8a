import QtQuick
import Quorvel.Kit

// The app's icon as the loading and refusal panels show it: a teal tile with the brand letter.
Rectangle {
    width: 56
    height: 56
    radius: 14
    color: AppTheme.teal
    Text {
        anchors.centerIn: parent
        text: KitTexts.brandInitial
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 32
        font.weight: Font.Bold
    }
}
