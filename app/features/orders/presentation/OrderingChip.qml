import QtQuick
import Quorvel.Kit
import Quorvel.Orders

// One chip over the dish grid: "All" dark, Favourites gold, Popular orange, a category in its
// colour. The selected chip is larger, with a thicker border and a soft shadow in its colour.
Item {
    id: chip
    // The chip's row, from its list's roles.
    required property string key
    required property string label
    required property int kind
    required property color color
    required property color fill
    required property color textColor
    required property bool selected
    // All, Favourites and Popular wear a gradient; the chip row makes each once for every chip.
    property Gradient faceGradient: null
    signal tapped()

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 38
    scale: selected ? 1.07 : 1
    Behavior on scale { NumberAnimation { duration: 150 } }

    Rectangle {
        visible: chip.selected
        anchors.fill: face
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: face.radius
        color: Qt.rgba(chip.color.r, chip.color.g, chip.color.b, 0.4)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 19
        color: chip.fill
        border.width: chip.selected ? 2 : 1
        border.color: chip.kind === 0 ? "#374151" : chip.color
        gradient: chip.faceGradient
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        // Only Favourites and Popular have an icon: category chips make none.
        Loader {
            active: chip.kind === 1 || chip.kind === 2
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: AppIcon {
                name: chip.kind === 1 ? "star" : "flame" // qmllint disable unqualified
                size: 16
                color: chip.textColor // qmllint disable unqualified
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: chip.textColor
        }
    }
    TapHandler { onTapped: chip.tapped() }
}
