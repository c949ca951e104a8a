import QtQuick
import Quorvel.Kit
import Quorvel.Shifts

// A till that holds another restaurant's sales records; signing out is the only way on.
DayGateCard {
    id: screen
    icon: gate.icon
    title: gate.title
    message: gate.message
    cardWidth: gate.cardWidth

    DayGate {
        id: gate
        gate: DayGate.OtherRestaurantDevice
    }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: [
            AppAction {
                label: gate.signOutLabel
                kind: AppAction.Main
                icon: "logout"
                busy: gate.signingOut
                handler: function() { gate.signOut() }
            }
        ]
    }
}
