import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit

// A scrolling page, panel or dialog body: scrolls by drag, wheel and touchpad whenever its
// content overflows, shows its scroll bar then, and brings a focused field into view.
Flickable {
    id: area
    // An owner that knows from its own size whether the content fits may say so instead: measured
    // here, the content overflows for a moment while a view is made and still has no height, and
    // the content is laid out again at the narrower width and then back.
    property bool overflowing: contentHeight > height + 0.5
    // The width content may fill without running under the scroll bar.
    readonly property real roomWidth: bar !== null ? width - bar.width - 4 : width
    // The scroll bar, while the content overflows (below).
    readonly property T.ScrollBar bar: barHolder.item as T.ScrollBar

    // Content bound to the content item's width keeps clear of the bar.
    contentWidth: roomWidth
    clip: true
    interactive: overflowing
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: bar
    // The bar is made once the content overflows a shown area: most areas (a dialog whose body
    // fits) never show one, and an area still without its height overflows only for a moment.
    // The bar's parent is the area itself: the bar lays itself out, and finds the view it brings
    // a focused field into, only there.
    Loader {
        id: barHolder
        active: area.overflowing && area.height > 0
        sourceComponent: AppScrollBar { parent: area } // qmllint disable unqualified
    }
}
