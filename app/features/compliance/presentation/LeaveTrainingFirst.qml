import QtQuick
import Quorvel.Kit
import Quorvel.Compliance

// Stands in for a screen that training mode refuses.
DayGateCard {
    id: panel
    icon: "school"
    cardWidth: 560
    showsSupport: false
    message: KitTexts.leaveTrainingMessage

    LeaveTrainingAction { id: leaving }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: [
            AppAction {
                label: KitTexts.leaveTrainingMode
                kind: AppAction.Main
                icon: "school"
                busy: leaving.busy
                handler: leaving.busy ? null : function() { leaving.press() }
            }
        ]
    }
}
