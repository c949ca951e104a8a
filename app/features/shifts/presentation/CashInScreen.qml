import QtQuick
import Quorvel.Kit
import Quorvel.Shifts

// Shown on the routes that need an open day while none is open.
DayGateCard {
    id: screen
    icon: "sun"
    title: place.title
    cardWidth: 560
    showsSupport: false

    CashInPlace {
        id: place
        view: screen
        place: CashInPlace.FullScreen
    }
    Text {
        width: parent.width
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: place.businessDayLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.ink
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Text {
        width: parent.width
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: place.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
    }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: [
            AppAction {
                label: place.actionLabel
                kind: AppAction.Main
                icon: place.actionIcon
                busy: place.busy
                handler: place.actionEnabled ? function() { place.press() } : null
            }
        ]
    }
}
