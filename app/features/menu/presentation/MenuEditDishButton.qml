import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// The pencil that opens a dish in the editor, in the plain action style. Every line of the dish
// table shows one, so it is a face with a mouse area and a key rather than a full button control;
// like a button it takes the keyboard on a press, and Space presses it.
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

    // The pencil glyph where the button's 10 px padding put it, as AppIcon draws it, without the
    // currency reader an icon that may follow the currency carries.
    Text {
        x: 10
        y: 10
        width: 22
        height: 22
        text: KitRules.iconGlyph("edit", "")
        textFormat: Text.PlainText
        font.family: AppTheme.iconFontFamily
        font.pixelSize: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: AppTheme.actionIcon
    }
    MouseArea {
        anchors.fill: parent
        onPressed: button.forceActiveFocus(Qt.MouseFocusReason)
        onClicked: button.editRequested(button.dishId)
    }
}
