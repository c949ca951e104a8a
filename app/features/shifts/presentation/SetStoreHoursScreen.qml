import QtQuick
import Quorvel.Kit
import Quorvel.Settings
import Quorvel.Shifts

// The owner's store-hours gate: the week is edited and saved in the store hours card; the gate
// leaves by itself once the saved settings hold complete hours.
DayGateCard {
    id: screen
    icon: gate.icon
    title: gate.title
    message: gate.message
    cardWidth: gate.cardWidth

    DayGate {
        id: gate
        gate: DayGate.SetStoreHours
    }
    StoreHoursCard {
        objectName: "storeHoursCard"
        width: parent.width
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
