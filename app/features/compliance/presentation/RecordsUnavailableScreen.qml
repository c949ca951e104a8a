import QtQuick
import Quorvel.Kit
import Quorvel.Compliance

// "Couldn't open sales records": stands in for the sales screens while the sales file, its
// open day or its notice can't be read.
DayGateCard {
    id: screen
    property alias error: unavailable.error
    readonly property RecordsUnavailableModel unavailableModel: unavailable
    signal retryRequested()

    icon: "folder"
    title: unavailable.texts.recordsOpenFailed
    message: unavailable.message
    cardWidth: 560

    RecordsUnavailableModel { id: unavailable }

    Text {
        objectName: "recordsErrorText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: unavailable.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
    AppActionBar {
        objectName: "recordsUnavailableActions"
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: unavailable.setAside
                 ? (unavailable.startNew && unavailable.signOut ? [unavailable.startNew, unavailable.signOut] : [])
                 : (unavailable.signOut ? [unavailable.signOut, tryAgainAction] : [tryAgainAction])
    }

    AppAction {
        id: tryAgainAction
        label: unavailable.texts.tryAgain
        kind: AppAction.Main
        icon: "refresh"
        handler: function() { screen.retryRequested() }
    }
}
