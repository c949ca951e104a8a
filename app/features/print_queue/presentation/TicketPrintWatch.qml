import QtQuick
import Quorvel

// A ticket's live print state (label, colour, stuck), rebuilt the moment its claim lapses; the
// caller shows it as it likes.
Item {
    id: watch
    property var order
    readonly property string label: watchModel.label
    readonly property color color: watchModel.color
    readonly property bool stuck: watchModel.stuck

    PrintActionsModel {
        id: watchModel
        order: watch.order
    }
}
