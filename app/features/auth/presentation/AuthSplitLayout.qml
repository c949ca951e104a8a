import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// The sign-in pages' layout: brand header beside the card from 712 wide, else above it;
// centred and scrollable with 32 of space on every side.
AppScrollArea {
    id: layout
    property Component header: null
    property Component card: null

    readonly property bool wide: width - 64 >= 712

    contentWidth: width
    contentHeight: Math.max(height, body.height + 64)

    Item {
        id: body
        width: layout.wide ? Math.min(680, 260 + 8 + 380) : Math.min(380, layout.width - 64)
        height: layout.wide ? Math.max(headerLoader.height, cardLoader.height)
                            : headerLoader.height + 32 + cardLoader.height
        x: (layout.width - width) / 2
        y: Math.max(32, (layout.height - height) / 2)

        Loader {
            id: headerLoader
            width: layout.wide ? 260 : body.width
            y: layout.wide ? (body.height - height) / 2 : 0
            sourceComponent: layout.header
        }
        Loader {
            id: cardLoader
            x: layout.wide ? 260 + 8 : 0
            y: layout.wide ? 0 : headerLoader.height + 32
            width: layout.wide ? 380 : body.width
            sourceComponent: layout.card
        }
    }
}
