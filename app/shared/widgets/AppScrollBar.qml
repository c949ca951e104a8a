import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The vertical scroll bar of every scrolling view (`ScrollBar.vertical: AppScrollBar {}`): shown
// whenever the content overflows, not only while it moves, so a mouse user sees there is more;
// and a field inside the view that takes the keyboard focus (Tab) is scrolled into view.
// Drawn as the standard bar is, without its fading states: shown, this bar is always on, so its
// handle always has the look the standard one takes while active, and each view makes one.
T.ScrollBar {
    id: bar
    readonly property Item focusedItem: Window.activeFocusItem

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    visible: policy !== T.ScrollBar.AlwaysOff
    policy: size < 1.0 ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
    minimumSize: 0.08

    onFocusedItemChanged: showFocused()

    function showFocused() {
        const view = bar.parent as Flickable
        const item = bar.focusedItem
        // Compared with null, not negated: the ahead-of-time QML compiler of Qt 6.4 crashes on `!view`
        // followed by a write to one of its properties.
        if (item === null || view === null || view.contentItem === null || bar.size >= 1.0) return
        let inside = item.parent
        while (inside && inside !== view.contentItem) inside = inside.parent
        if (!inside) return
        const span = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
        view.contentY = view.originY + KitRules.scrolledToShow(view.contentY - view.originY, view.height,
                                                               view.contentHeight, span.y - view.originY,
                                                               span.y + span.height - view.originY)
    }

    contentItem: Rectangle {
        implicitWidth: bar.interactive ? 6 : 2
        implicitHeight: bar.interactive ? 6 : 2
        radius: width / 2
        color: bar.pressed ? bar.palette.dark : bar.palette.mid
        opacity: 0.75
    }
}
