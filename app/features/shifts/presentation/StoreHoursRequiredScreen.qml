import QtQuick
import Quorvel.Kit
import Quorvel.Shifts

// Everybody but the owner waits here until the owner sets the store hours.
DayGateCard {
    id: screen
    icon: gate.icon
    title: gate.title
    message: gate.message
    cardWidth: gate.cardWidth

    DayGate {
        id: gate
        gate: DayGate.StoreHoursRequired
    }
    AppActionBar {
        width: parent.width
        actions: [
            AppAction {
                label: gate.signOutLabel
                kind: AppAction.Risky
                icon: "logout"
                busy: gate.signingOut
                handler: function() { gate.signOut() }
            }
        ]
    }
}
