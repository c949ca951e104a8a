import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit

// One banner strip: icon and message in white on the banner's colour, an optional outlined
// button and an optional "Not now" close. Narrower than 420 with a button: the buttons go on
// their own line below the message.
Rectangle {
    id: banner
    property color colour: AppTheme.teal
    property string icon: ""
    property string message: ""
    property string actionLabel: ""
    property bool actionEnabled: true
    property bool closable: false
    property bool buttonsBelow: actionLabel.length > 0 && width < 420
    signal actionPressed()
    signal closePressed()

    implicitHeight: content.implicitHeight + 16
    color: colour

    GridLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        columns: banner.buttonsBelow ? 1 : 2
        rowSpacing: 4
        columnSpacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon { name: banner.icon; size: 20; color: "white"; Layout.alignment: Qt.AlignTop }
            Text {
                Layout.fillWidth: true
                text: banner.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            spacing: 6
            visible: banner.actionLabel.length > 0 || banner.closable
            Button {
                id: actionButton
                objectName: "bannerAction"
                visible: banner.actionLabel.length > 0
                enabled: banner.actionEnabled
                opacity: enabled ? 1 : 0.6
                Layout.maximumWidth: 240
                text: banner.actionLabel
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                contentItem: Text {
                    text: actionButton.text
                    font: actionButton.font
                    color: "white"
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 32
                    radius: 8
                    color: "transparent"
                    border.color: "white"
                    border.width: 1
                }
                onClicked: banner.actionPressed()
            }
            ToolButton {
                visible: banner.closable
                ToolTip.visible: hovered
                ToolTip.text: KitTexts.notNow
                // A touch target as large as the compact buttons, however small the icon.
                implicitWidth: 34
                implicitHeight: 34
                contentItem: AppIcon { name: "close"; size: 18; color: "white" }
                background: Item {}
                onClicked: banner.closePressed()
            }
        }
    }
}
