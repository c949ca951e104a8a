import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The pencil that opens a dish in the editor, in the plain action style.
Button {
    id: button
    property string dishId: ""
    signal editRequested(string dishId)

    objectName: "menuEditDish-" + dishId
    implicitWidth: 42
    implicitHeight: 42
    padding: 10
    hoverEnabled: true
    onClicked: button.editRequested(button.dishId)
    contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.actionIcon }
    background: Rectangle { radius: 16; color: AppTheme.actionIconSurface }
}
