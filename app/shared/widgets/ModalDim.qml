import QtQuick
import Quorvel.Kit

// The dim behind a modal dialog or drawer. Qt 6.4 still hands a press the dialog took to the
// tap handlers of the page beneath (a tap on a form's tile also tapped the sidebar entry under
// it and left the page): this handler takes each press first, so nothing beneath reacts.
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.5)
    TapHandler { gesturePolicy: TapHandler.WithinBounds }
}
