import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// The pencil that opens a dish in the editor, in the plain action style. Every line of the
// dish table shows one, so it is a face with a tap and a key rather than a full button control.
Rectangle {
    id: button
    property string dishId: ""
    signal editRequested(string dishId)

    objectName: "menuEditDish-" + dishId
    implicitWidth: 42
    implicitHeight: 42
    width: implicitWidth
    height: implicitHeight
    radius: 16
    color: AppTheme.actionIconSurface
    activeFocusOnTab: true
    Keys.onSpacePressed: button.editRequested(button.dishId)
    Accessible.role: Accessible.Button
    Accessible.onPressAction: button.editRequested(button.dishId)

    // Where the button's 10 px padding put its icon.
    AppIcon { x: 10; y: 10; width: 22; height: 22; name: "edit"; size: 20; color: AppTheme.actionIcon }
    TapHandler { onTapped: button.editRequested(button.dishId) }
}
