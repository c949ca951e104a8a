import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.TableService

// One room-size slider: 12 to 100 in steps of 2. Horizontal: label, slider, value in a row.
// Vertical: label, value, then the slider with its smallest value at the top.
Item {
    id: root
    property string label: ""
    property int value: 12
    property bool vertical: false
    signal moved(real value)

    readonly property int shown: Math.max(12, Math.min(100, value))
    implicitHeight: vertical ? 200 : 44

    component ValueText: Text {
        textFormat: Text.PlainText
        color: AppTheme.teal
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.bold: true
    }
    component LabelText: Text {
        textFormat: Text.PlainText
        color: AppTheme.ink
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    Row {
        visible: !root.vertical
        anchors.fill: parent
        spacing: 8
        LabelText { id: widthLabel; text: root.label; anchors.verticalCenter: parent.verticalCenter }
        Slider {
            id: across
            width: parent.width - widthLabel.width - widthValue.width - 16
            anchors.verticalCenter: parent.verticalCenter
            from: 12
            to: 100
            stepSize: 2
            snapMode: Slider.SnapAlways
            value: root.shown
            Accessible.description: root.label + " " + Math.round(value)
            onMoved: root.moved(value)
            ToolTip.visible: pressed
            ToolTip.text: Math.round(value)
        }
        ValueText { id: widthValue; text: root.value; anchors.verticalCenter: parent.verticalCenter }
    }

    Column {
        visible: root.vertical
        anchors.fill: parent
        spacing: 4
        LabelText { id: heightLabel; text: root.label; anchors.horizontalCenter: parent.horizontalCenter }
        ValueText { id: heightValue; text: root.value; anchors.horizontalCenter: parent.horizontalCenter }
        Slider {
            id: down
            anchors.horizontalCenter: parent.horizontalCenter
            height: root.height - heightLabel.height - heightValue.height - 8
            orientation: Qt.Vertical
            // Reversed, so the smallest value is at the top.
            from: 100
            to: 12
            stepSize: 2
            snapMode: Slider.SnapAlways
            value: root.shown
            Accessible.description: root.label + " " + Math.round(value)
            onMoved: root.moved(value)
            ToolTip.visible: pressed
            ToolTip.text: Math.round(value)
        }
    }
}
