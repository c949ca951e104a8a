import QtQuick
import Quorvel.Kit
import Quorvel.Shifts

// On the dashboard while no day is open.
PageStrip {
    id: strip
    icon: "sun"
    title: place.title
    message: place.message
    actions: [
        AppAction {
            label: place.actionLabel
            kind: AppAction.Main
            icon: place.actionIcon
            busy: place.busy
            handler: place.actionEnabled ? function() { place.press() } : null
        }
    ]

    CashInPlace {
        id: place
        view: strip
        place: CashInPlace.Strip
    }
}
