import QtQuick
import QtQuick.Controls.Basic  // whose files hold the mark the box draws
import Quorvel.Kit

// A tick box in the look of the standard check box, drawn by one item: a list that shows one per
// row (a picker, a review) makes them by the dozen, and the full control costs several times as
// much to make. The caller owns the state: a tap or Space says toggled(). Disabled, it greys as
// the standard box does.
AppCheckMarkBox {
    id: mark
    property string name: ""

    Accessible.role: Accessible.CheckBox
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: mark.toggled()
    Accessible.onPressAction: mark.toggled()
}
