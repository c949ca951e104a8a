import QtQuick
import Quorvel.Kit
import Quorvel.Update

// The full-screen gate of a required release; the sales records stay reachable where they can.
DayGateCard {
    id: screen
    property alias router: gate.router
    icon: "update"
    title: gate.title
    message: gate.message
    cardWidth: 440

    ForcedUpdateModel {
        id: gate
    }
    Text {
        width: parent.width
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: gate.recordsLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.ink
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
    }
    AppActionBar {
        width: parent.width
        size: AppActionBarModel.Finishing
        actions: gate.recordsReachable ? [viewRecords, exportRecords, signOut, update] : [signOut, update]
    }
    AppAction {
        id: viewRecords
        label: gate.viewRecordsLabel
        icon: "history"
        handler: function() { gate.viewRecords() }
    }
    AppAction {
        id: exportRecords
        label: gate.exportRecordsLabel
        icon: "download"
        handler: function() { gate.exportRecords() }
    }
    AppAction {
        id: signOut
        label: gate.signOutLabel
        icon: "logout"
        busy: gate.signingOut
        handler: function() { gate.signOut() }
    }
    AppAction {
        id: update
        label: gate.updateLabel
        kind: AppAction.Main
        icon: "update"
        handler: function() { gate.update() }
    }
}
