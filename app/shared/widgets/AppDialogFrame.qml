import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Quorvel.Kit

// Every dialog's frame: an optional icon tile, the title and message, the body, and an action
// bar at the end. On a narrow window a wide frame becomes a full-screen page.
Popup {
    id: frame
    property string title: ""
    property string message: ""
    property Component headerExtra: null
    property Component trailing: null
    property Component content: null
    default property alias body: bodyHolder.data
    property list<AppAction> actions
    property string icon: ""
    property color iconColor: AppTheme.iconTileInk
    property color iconBackground: AppTheme.actionIconSurface
    property string note: ""
    property bool busy: false
    property bool blockBack: false
    property real frameWidth: 420
    property real maxHeight: -1
    property bool scrollable: false
    // Set by showAppDialog: the handle the dialog's buttons close it through.
    property DialogResult result: null
    property bool closeOnTapOutside: false
    // True for a moment after opening: a press then is the tail of the click that opened the
    // dialog (a double click), not a person dismissing what they have not seen yet.
    property bool settling: false
    // Where the frame's top stood when it opened: a frame that grows (a message under a field)
    // grows downward from there, so nothing moves under the pointer; -1 while closed.
    property real openedTop: -1

    readonly property real windowWidth: parent ? parent.width : frameWidth
    readonly property real windowHeight: parent ? parent.height : 600
    readonly property bool fullScreen: KitRules.dialogFullScreen(windowWidth, frameWidth)
    readonly property AppActionBar actionBar: bar
    // The body's scrolling area: a long body can make what is out of its view later.
    readonly property Flickable bodyArea: scroller

    // Closes with a value (nothing: without a result).
    function finish(value) {
        if (result) {
            if (value === undefined) result.dismiss()
            else result.close(value)
        }
        close()
    }
    function pressAction(action) { bar.press(action) }

    // Modal while on top: one covered by a newer dialog lets it have the wheel (DialogLayer).
    modal: !layer.covered
    dim: true
    T.Overlay.modal: ModalDim {}
    focus: true
    padding: 0
    closePolicy: (busy || blockBack ? Popup.NoAutoClose : Popup.CloseOnEscape)
                 | (closeOnTapOutside && !settling ? Popup.CloseOnPressOutside : Popup.NoAutoClose)
    onAboutToShow: {
        settling = true
        settleTimer.restart()
    }
    onOpened: openedTop = (windowHeight - height) / 2
    onClosed: {
        openedTop = -1
        if (result && !result.done) result.dismiss()
    }
    onWindowHeightChanged: if (openedTop >= 0) openedTop = (windowHeight - height) / 2

    width: fullScreen ? windowWidth : Math.min(frameWidth, windowWidth - 48)
    height: {
        if (fullScreen) return windowHeight
        let wanted = layout.implicitHeight + 48
        if (maxHeight > 0) wanted = Math.min(wanted, maxHeight)
        return Math.min(wanted, windowHeight - 48)
    }
    x: fullScreen ? 0 : (windowWidth - width) / 2
    y: fullScreen ? 0 : openedTop < 0 ? (windowHeight - height) / 2
                                       : Math.max(24, Math.min(openedTop, windowHeight - 24 - height))

    background: Rectangle {
        color: AppTheme.surface
        radius: frame.fullScreen ? 0 : 24
        border.width: frame.fullScreen ? 0 : 1
        border.color: AppTheme.outline
    }

    // Made with the frame, not deferred: the body's holder and the action bar inside are reached by
    // id from the start, and dialogs hand their models this item as it is being created.
    contentItem: AppForm { // qmllint disable deferred-property-id
        id: form
        DialogLayer {
            id: layer
            item: form
            shown: frame.visible
        }
        Timer {
            id: settleTimer
            interval: KitRules.dialogSettleMillis
            onTriggered: frame.settling = false
        }
        ColumnLayout {
            id: layout
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 14
                Loader {
                    active: frame.icon.length > 0
                    visible: active
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    Layout.alignment: Qt.AlignTop
                    sourceComponent: Rectangle {
                        radius: 12
                        color: frame.iconBackground // qmllint disable unqualified
                        AppIcon { anchors.centerIn: parent; name: frame.icon; size: 22; color: frame.iconColor } // qmllint disable unqualified
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        Layout.fillWidth: true
                        text: frame.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.Bold
                    }
                    Text {
                        visible: frame.message.length > 0
                        Layout.fillWidth: true
                        text: frame.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Loader {
                        active: frame.headerExtra !== null
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: frame.headerExtra
                    }
                }
                Loader {
                    active: frame.trailing !== null
                    visible: active
                    Layout.alignment: Qt.AlignTop
                    sourceComponent: frame.trailing
                }
            }

            AppScrollArea {
                id: scroller
                // Not by its height: a hidden column measures its children as hidden too.
                visible: frame.content !== null || bodyHolder.children.length > 1
                Layout.fillWidth: true
                // A scrollable body gives way to the window: it shrinks and scrolls rather than
                // pushing the actions out of sight.
                Layout.fillHeight: frame.fullScreen || frame.scrollable
                Layout.preferredHeight: bodyHolder.implicitHeight
                Layout.minimumHeight: Math.min(bodyHolder.implicitHeight, 48)
                // Told by the frame: the body overflows when the frame is held below the height its
                // content asks for.
                overflowing: layout.implicitHeight + 48 > frame.height + 0.5
                interactive: frame.scrollable && overflowing
                contentWidth: width
                contentHeight: bodyHolder.implicitHeight

                Column {
                    id: bodyHolder
                    width: scroller.roomWidth
                    spacing: 12
                    Loader {
                        active: frame.content !== null
                        visible: active
                        width: parent.width
                        sourceComponent: frame.content
                    }
                }
            }

            Item {
                visible: frame.fullScreen
                Layout.fillHeight: !scroller.visible
                Layout.preferredHeight: 0
            }

            AppActionBar {
                id: bar
                visible: frame.actions.length > 0 || frame.note.length > 0
                Layout.fillWidth: true
                // Passed on as it is: Qt 6.4's linter misreads a list given to a list as another type.
                actions: frame.actions // qmllint disable type
                busy: frame.busy
                note: frame.note
                size: AppActionBarModel.Regular
                alignment: Qt.AlignRight
            }
        }
    }
}
