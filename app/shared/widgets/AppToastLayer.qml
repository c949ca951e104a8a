import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit

// The window's toast layer: one toast at the top centre, sliding in and out.
ToastOverlay {
    id: overlay
    // Above the dialogs and their dim: a toast a dialog raised ("Test page sent") is read while
    // the dialog stays open.
    parent: T.Overlay.overlay
    // Only the band the toast stands in: a layer over the whole window would stand above an open
    // dialog and take the wheel and presses meant for it.
    x: parent ? (parent.width - width) / 2 : 0
    width: parent ? Math.min(parent.width, 460) : 0
    height: card.visible ? topInset + card.height : 0
    z: 1000

    readonly property real bandWidth: Math.min(width, 460)
    readonly property real topInset: 16

    Rectangle {
        id: card
        visible: overlay.hasToast
        property real progress: 0
        readonly property real maxWidth: overlay.bandWidth - 32

        width: Math.min(maxWidth, row.implicitWidth + 28)
        height: row.implicitHeight + 24
        x: (overlay.width - width) / 2
        y: overlay.topInset - 0.25 * height * (1 - progress)
        opacity: progress
        radius: 12
        color: overlay.fill

        NumberAnimation {
            id: slide
            target: card
            property: "progress"
            easing.type: Easing.OutCubic
        }
        Connections {
            target: overlay
            function onSerialChanged() { card.slideTo(1, overlay.animationMillis) }
            function onLeavingChanged() {
                if (overlay.leaving) card.slideTo(0, overlay.animationMillis * card.progress)
            }
        }
        function slideTo(target, millis) {
            slide.stop()
            if (target === 1 && !overlay.leaving) progress = 0
            slide.from = progress
            slide.to = target
            slide.duration = Math.max(0, millis)
            slide.start()
        }

        TapHandler { onTapped: overlay.tap() }

        Row {
            id: row
            x: 14
            y: 12
            spacing: 10
            AppIcon {
                name: overlay.icon
                size: 20
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: message
                readonly property real room: card.maxWidth - 28 - 30 - (undo.visible ? undo.implicitWidth + 10 : 0)
                width: Math.min(implicitWidth, room)
                anchors.verticalCenter: parent.verticalCenter
                text: overlay.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Button {
                id: undo
                visible: overlay.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 32
                leftPadding: 12
                rightPadding: 12
                contentItem: Text {
                    text: undo.visible ? overlay.actionLabel : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: Qt.rgba(1, 1, 1, undo.down ? 0.28 : 0.16)
                }
                onClicked: overlay.pressAction()
            }
        }
    }
}
