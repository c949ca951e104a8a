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
        gradient: chip.kind === 0 ? darkGradient : chip.kind === 1 ? goldGradient : chip.kind === 2 ? orangeGradient : null
    }
    Gradient {
        id: darkGradient
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#111827" }
        GradientStop { position: 1; color: "#374151" }
    }
    Gradient {
        id: goldGradient
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#F0BC3E" }
        GradientStop { position: 0.5; color: "#E6A817" }
        GradientStop { position: 1; color: "#C98E0A" }
    }
    Gradient {
        id: orangeGradient
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#F08348" }
        GradientStop { position: 0.5; color: "#E0632F" }
        GradientStop { position: 1; color: "#CC4E21" }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            visible: chip.kind === 1 || chip.kind === 2
            anchors.verticalCenter: parent.verticalCenter
            name: chip.kind === 1 ? "star" : "flame"
            size: 16
            color: chip.textColor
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
