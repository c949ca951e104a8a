import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// The app's pop-up menu: a white card with rounded corners and the outline border, holding
// AppMenuItem entries. It opens under the button that opens it.
Menu {
    id: menu
    padding: 6
    topPadding: 6
    bottomPadding: 6

    background: Rectangle {
        implicitWidth: 240
        radius: AppTheme.inputRadius
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.outline
    }
}
