import QtQuick
import Quorvel.Kit
import Quorvel

// The provider container's place in the window: the root view while the container is mounted
// (a new container builds it again from nothing), and the signing-out panel above everything.
Item {
    id: root
    property AppWrapper wrapper: null

    Repeater {
        model: root.wrapper && root.wrapper.scopeMounted ? [root.wrapper.scopeKey] : []
        delegate: RestaurantAppView {
            width: root.width // qmllint disable unqualified
            height: root.height // qmllint disable unqualified
            wrapper: root.wrapper // qmllint disable unqualified
        }
    }

    SigningOutPanel {
        anchors.fill: parent
        visible: root.wrapper !== null && root.wrapper.signingOut
    }
}
