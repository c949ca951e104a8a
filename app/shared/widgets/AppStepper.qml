import QtQuick
import Quorvel.Kit

// A whole-number stepper: "−", the value (or "Choose"), "+". It keeps no value of its own.
Item {
    id: stepper
    property var value: undefined
    property int minimum: 0
    property var maximum: undefined
    signal changed(int value)

    readonly property bool hasValue: value !== undefined && value !== null
    implicitWidth: 220
    implicitHeight: 38

    AppStepButton {
        id: minus
        width: (stepper.width - 72 - 16) / 2
        text: "\u2212"
        handler: KitRules.stepperCanDecrease(stepper.value, stepper.minimum)
                 ? function() { stepper.changed(stepper.value - 1) } : null
    }
    Item {
        x: minus.width + 8
        width: 72
        height: stepper.height
        Text {
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: stepper.hasValue ? String(stepper.value) : KitTexts.choose
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: stepper.hasValue ? 18 : 14
            font.weight: stepper.hasValue ? Font.Bold : Font.DemiBold
            color: AppTheme.ink
        }
    }
    AppStepButton {
        x: minus.width + 8 + 72 + 8
        width: minus.width
        text: "+"
        handler: KitRules.stepperCanIncrease(stepper.value, stepper.maximum)
                 ? function() { stepper.changed(KitRules.stepperIncreased(stepper.value, stepper.minimum)) } : null
    }
}
