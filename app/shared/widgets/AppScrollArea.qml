import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// A scrolling page, panel or dialog body: scrolls by drag, wheel and touchpad whenever its
// content overflows, shows its scroll bar then, and brings a focused field into view.
Flickable {
    id: area
    readonly property bool overflowing: contentHeight > height + 0.5
    // The width content may fill without running under the scroll bar.
    readonly property real roomWidth: overflowing ? width - bar.width - 4 : width

    // Content bound to the content item's width keeps clear of the bar.
    contentWidth: roomWidth
    clip: true
    interactive: overflowing
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: AppScrollBar { id: bar }
}
