import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Auth

// A password box with a lock icon and an eye button that shows or hides the text.
AppTextField {
    id: input
    property bool hidden: true
    property string toggleIcon: hidden ? "visibility" : "visibility_off"
    signal toggled()

    echoMode: hidden ? TextInput.Password : TextInput.Normal
    leftPadding: 44
    rightPadding: 52
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText

    AppIcon {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "lock"
        size: 20
        color: AppTheme.muted
    }
    Button {
        objectName: "passwordEye"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 44
        flat: true
        focusPolicy: Qt.NoFocus
        onClicked: input.toggled()
        contentItem: AppIcon {
            name: input.toggleIcon
            size: 22
            color: AppTheme.muted
        }
        background: Item {}
    }
}
