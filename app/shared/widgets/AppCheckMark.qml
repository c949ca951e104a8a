import QtQuick
import QtQuick.Controls.Basic  // whose files hold the mark drawn below
import Quorvel.Kit

// A tick box in the look of the standard check box, built of a box and its mark alone: a list
// that shows one per row (a picker, a review) makes them by the dozen, and the full control
// costs several times as much to make. The caller owns the state: a tap or Space says toggled().
// Disabled, it greys as the standard box does.
Item {
    id: mark
    property bool checked: false
    property string name: ""
    signal toggled()

    // The standard box's size: its box, padding and the room its empty label keeps beside the box,
    // so rows keep their layout and the tap target its size.
    implicitWidth: 46
    implicitHeight: 40
    activeFocusOnTab: true
    Keys.onSpacePressed: mark.toggled()

    Accessible.role: Accessible.CheckBox
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: mark.toggled()
    Accessible.onPressAction: mark.toggled()

    TapHandler {
        id: tap
        onTapped: mark.toggled()
    }

    Rectangle {
        x: (mark.width - width) / 2
        y: (mark.height - height) / 2
        width: 28
        height: 28
        color: !mark.enabled ? "#d6d6d6" : tap.pressed ? "#f6f6f6" : "white"
        border.width: mark.activeFocus ? 2 : 1
        border.color: mark.activeFocus ? "#0066ff" : "#bdbdbd"

        Image {
            visible: mark.checked
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            // The mark is drawn in the standard box's ink; disabled, that box draws it at half
            // strength, which half opacity gives without tinting the image again.
            opacity: mark.enabled ? 1 : 0.5
            // The standard check box's own mark, so a ticked row looks as it did.
            source: mark.checked ? "qrc:/qt-project.org/imports/QtQuick/Controls/Basic/images/check.png" : ""
        }
    }
}
