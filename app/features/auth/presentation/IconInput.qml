import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// A text box with an icon at its start.
AppTextField {
    id: input
    property string iconName: ""
    leftPadding: 44

    AppIcon {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: input.iconName
        size: 20
        color: AppTheme.muted
    }
}
