import QtQuick
import Quorvel.Kit
import Quorvel

// The round badge that comes down with a pull: an arrow that turns as the pull nears the
// trigger, a spinner while the refresh runs.
Rectangle {
    id: indicator
    property real pull: 0
    property real trigger: 64
    property bool armed: false
    property bool refreshing: false

    width: 44
    height: 44
    radius: 22
    color: "white"
    border.color: AppTheme.outline
    border.width: 1
    opacity: refreshing ? 1 : Math.min(1, pull / trigger)
    visible: refreshing || pull > 0

    AppIcon {
        anchors.centerIn: parent
        visible: !indicator.refreshing
        name: "refresh"
        size: 24
        color: indicator.armed ? AppTheme.teal : AppTheme.muted
        rotation: 270 * Math.min(1, indicator.pull / indicator.trigger)
    }
    AppSpinner {
        anchors.centerIn: parent
        visible: indicator.refreshing
        size: 24
        stroke: 3
    }
}
