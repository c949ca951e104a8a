import QtQuick
import Quorvel.Kit

// A row of actions: risky ones apart at the start, the main one last at the end; a finishing
// bar puts its main action full width under the others; the icons size draws icon buttons.
Item {
    id: root
    property list<AppAction> actions
    property bool busy: false
    property string note: ""
    property int size: AppActionBarModel.Regular
    // Where a single group of buttons sits: Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight.
    property int alignment: Qt.AlignRight

    readonly property AppActionBarModel model: barModel
    // The icon buttons side by side (42 wide, 8 apart), or the spinner while busy: counted, not
    // read from their row, which takes its width from the bar (a bar as wide as its icons measured
    // none at first and let the buttons beside it draw over its icon).
    readonly property real iconsWidth: {
        const count = busy ? 1 : barModel.endActions.count
        return count > 0 ? count * 42 + (count - 1) * 8 : 0
    }
    readonly property real noteHeight: note.length > 0 && size !== AppActionBarModel.Icons ? noteText.implicitHeight + 10 : 0

    // Presses an action as its button would (Enter in a dialog's field, for one).
    function press(action) { barModel.press(action, root) }
    // Rings `button` while the keyboard's focus is on it (shown) and takes the ring off after.
    function showFocusRing(button: Item, shown: bool) {
        if (shown) focusRing.parent = button
        else if (focusRing.parent === button) focusRing.parent = root
    }

    AppActionBarModel {
        id: barModel
        // Passed on as it is: Qt 6.4's linter misreads a list given to a list as another type.
        actions: root.actions // qmllint disable type
        busy: root.busy
        size: root.size
    }

    implicitWidth: size === AppActionBarModel.Icons ? iconsWidth
                 : barModel.column ? Math.max(groups.naturalWidth, 200) : groups.naturalWidth
    implicitHeight: noteHeight + (size === AppActionBarModel.Icons ? iconRow.height
                                  : groups.height + (barModel.column && mainButton.item ? 8 + (mainButton.item as Item).implicitHeight : 0))

    Text {
        id: noteText
        visible: root.noteHeight > 0
        width: Math.min(implicitWidth, root.width)
        x: barModel.column ? (root.width - width) / 2 : root.width - width
        text: root.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }

    // Drawn just outside the focused button, as its child: 2 px in the theme's teal, 3 px out.
    Rectangle {
        id: focusRing
        visible: parent !== root
        anchors.fill: parent
        anchors.margins: -3
        radius: 17  // a button's 14, drawn 3 px outside it
        color: "transparent"
        border.width: 2
        border.color: AppTheme.teal
    }

    // Icons size: one icon button per action in list order, or one small spinner while busy.
    // Made for that size alone: every other bar would carry a hidden row.
    Loader {
        id: iconRow
        active: root.size === AppActionBarModel.Icons
        visible: active
        sourceComponent: Flow {
            width: Math.min(root.width, root.iconsWidth) // qmllint disable unqualified
            spacing: 8
            Item {
                visible: root.busy // qmllint disable unqualified
                width: 42
                height: 42
                AppSpinner { anchors.centerIn: parent; size: 14 }
            }
            Repeater {
                model: root.busy ? null : barModel.endActions // qmllint disable unqualified
                AppIconActionButton {
                    barModel: root.model // qmllint disable unqualified
                    bar: root // qmllint disable unqualified
                }
            }
        }
    }

    Item {
        id: groups
        visible: root.size !== AppActionBarModel.Icons
        y: root.noteHeight
        width: root.width
        readonly property int rowSize: barModel.rowSize
        readonly property real gap: 24
        readonly property bool hasStart: startFlow.count > 0
        readonly property bool hasEnd: endFlow.count > 0
        readonly property real naturalWidth: startFlow.natural + endFlow.natural + (hasStart && hasEnd ? gap : 0)
        readonly property bool sideBySide: !(hasStart && hasEnd) || naturalWidth <= width
        height: hasStart && hasEnd && !sideBySide ? startFlow.height + 8 + endFlow.height
                                                  : Math.max(startFlow.height, endFlow.height)

        ActionGroup {
            id: startFlow
            actionList: barModel.startActions
            x: {
                if (groups.hasEnd) return groups.sideBySide ? 0 : groups.width - width
                return root.alignment === Qt.AlignHCenter ? (groups.width - width) / 2 : 0
            }
        }
        ActionGroup {
            id: endFlow
            actionList: barModel.endActions
            y: groups.hasStart && !groups.sideBySide ? startFlow.height + 8 : 0
            x: {
                if (groups.hasStart) return groups.width - width
                if (root.alignment === Qt.AlignLeft) return 0
                if (root.alignment === Qt.AlignHCenter) return (groups.width - width) / 2
                return groups.width - width
            }
        }
    }

    // Made for a finishing bar alone: every other bar would carry a hidden button.
    Loader {
        id: mainButton
        active: barModel.column && root.size !== AppActionBarModel.Icons
        visible: active
        y: root.noteHeight + (groups.hasStart || groups.hasEnd ? groups.height + 8 : 0)
        width: root.width
        sourceComponent: AppActionButton {
            appAction: root.model.columnMain // qmllint disable unqualified
            barModel: root.model // qmllint disable unqualified
            barSize: AppActionBarModel.Finishing
            bar: root // qmllint disable unqualified
        }
    }

    // One group of labelled buttons that wraps onto further lines when it does not fit.
    component ActionGroup: Flow {
        id: flow
        property RowListModel actionList: null
        readonly property int count: actionList ? actionList.count : 0
        // The buttons side by side on one line. Read through the repeater, not the flow's
        // children: a list of every child made at each of the many width changes while the
        // buttons are made cost the bar a tenth of its making.
        readonly property real natural: {
            let total = 0
            let shown = 0
            for (let i = 0; i < buttons.count; ++i) {
                const button = buttons.itemAt(i)
                if (button === null) continue
                total += button.implicitWidth
                ++shown
            }
            return total + Math.max(0, shown - 1) * spacing
        }
        width: Math.min(natural, root.width) // qmllint disable unqualified
        spacing: barModel.spacing(groups.rowSize) // qmllint disable unqualified
        Repeater {
            id: buttons
            model: flow.actionList
            AppActionButton {
                barModel: root.model // qmllint disable unqualified
                barSize: groups.rowSize // qmllint disable unqualified
                bar: root // qmllint disable unqualified
            }
        }
    }
}
