import QtQuick
import Quorvel.Kit

// Information with one closing button.
AppDialogFrame {
    id: notice
    property string buttonLabel: "OK"
    property bool dismissStyle: false

    scrollable: true
    actions: [closeAction]

    AppAction {
        id: closeAction
        label: notice.buttonLabel
        kind: notice.dismissStyle ? AppAction.Dismiss : AppAction.Main
        submitsForm: !notice.dismissStyle
        handler: function() { notice.finish() }
    }
}
