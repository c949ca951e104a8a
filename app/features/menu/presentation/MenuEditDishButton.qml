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
    // The pencil glyph as AppIcon draws it, without the currency reader an icon that may follow
    // the currency carries: every line of the dish table shows one.
    contentItem: Text {
        text: KitRules.iconGlyph("edit", "")
        textFormat: Text.PlainText
        font.family: AppTheme.iconFontFamily
        font.pixelSize: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: AppTheme.actionIcon
    }
    background: Rectangle { radius: 16; color: AppTheme.actionIconSurface }
}
