import QtQuick
import Quorvel

// Stands in for a screen that training mode refuses.
DayGateCard {
    id: panel
    icon: "school"
    cardWidth: 560
    showsSupport: false
    message: "Leaving training mode settles all training tables."

    LeaveTrainingAction { id: leaving }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: [
            AppAction {
                label: "Leave Training Mode"
                kind: AppAction.Main
                icon: "school"
                busy: leaving.busy
                handler: leaving.busy ? null : function() { leaving.press() }
            }
        ]
    }
}
