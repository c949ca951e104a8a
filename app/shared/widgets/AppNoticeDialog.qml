import QtQuick
import Quorvel.Kit

// Information with one closing button, or a few actions of its own.
AppDialogFrame {
    id: notice
    property string buttonLabel: "OK"
    property bool dismissStyle: false
    property list<AppAction> noticeActions

    scrollable: true
    actions: noticeActions.length > 0 ? noticeActions : [closeAction]

    AppAction {
        id: closeAction
        label: notice.buttonLabel
        kind: notice.dismissStyle ? AppAction.Dismiss : AppAction.Main
        submitsForm: !notice.dismissStyle
        handler: function() { notice.finish() }
    }
}
