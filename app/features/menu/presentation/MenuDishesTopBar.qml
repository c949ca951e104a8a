import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The search field and the gated editing controls: one row from 620 px (the training note then
// at most 320 px wide), else two lines with the toolbar taking the free width.
Item {
    id: bar
    required property MenuManagementModel page
    required property MenuDishesTabModel tab
    required property AppAction addAction
    readonly property bool oneRow: tab.topBarInOneRow(width)
    readonly property bool gated: gate.shows !== 0

    implicitHeight: oneRow ? Math.max(search.height, gate.height)
                           : search.height + (gated ? 12 + gate.height : 0)

    AppTextField {
        id: search
        objectName: "menuDishSearch"
        // On one row the search and the controls share a centre line inside the bar, whichever is taller.
        y: bar.oneRow ? (bar.height - height) / 2 : 0
        width: bar.oneRow ? bar.width - (bar.gated ? gate.width + 16 : 0) : bar.width
        text: bar.tab.search
        placeholderText: bar.tab.searchHint
        leftPadding: 42
        onTextEdited: bar.tab.setSearch(text)
        AppIcon { x: 14; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppTheme.muted }
    }

    MenuEditGate {
        id: gate
        objectName: "menuEditControls"
        x: bar.oneRow ? bar.width - width : 0
        y: bar.oneRow ? (bar.height - height) / 2 : search.height + 12
        width: bar.oneRow ? implicitWidth : bar.width
        height: implicitHeight
        noteMaxWidth: bar.oneRow ? 320 : -1
        controls: Component {
            Row {
                spacing: 12
                AppActionBar {
                    width: bar.oneRow ? implicitWidth : bar.width - actionsButton.width - 12 // qmllint disable unqualified
                    height: implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    alignment: bar.oneRow ? Qt.AlignRight : Qt.AlignLeft // qmllint disable unqualified
                    actions: [bar.addAction] // qmllint disable unqualified
                }
                MenuActionsButton {
                    id: actionsButton
                    page: bar.page // qmllint disable unqualified
                    tab: bar.tab // qmllint disable unqualified
                }
            }
        }
    }
}
