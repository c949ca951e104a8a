import QtQuick
import Quorvel

// Where the import starts: a previous import (when there is one) or new pages.
AppNoticeDialog {
    id: start
    property bool hasHistory: false
    title: "Import Menu"
    message: "Choose where your menu comes from."
    icon: "sparkle"
    closeOnTapOutside: true
    noticeActions: hasHistory ? [previousAction, filesAction] : [filesAction]

    AppAction {
        id: previousAction
        label: "Previous Imports"
        kind: AppAction.Action
        handler: function() { start.finish(0) }
    }
    AppAction {
        id: filesAction
        label: "Choose Files"
        kind: AppAction.Main
        handler: function() { start.finish(1) }
    }
}
