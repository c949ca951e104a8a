import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// The list and detail of the Categories and Choices tabs. From 720 px the list (362 px) stands
// over the detail's start edge; from 600 px it stands above the detail; narrower, one pane shows
// the list or, after a selection, the detail under a "Back to" link. Rows read `place` and call
// `openDetails()` (MenuListRow does both through its `master`).
Item {
    id: root
    property string title: ""
    property Component headerAction: null
    property Component list: null
    property Component detail: null
    // The id the detail shows; "" for none.
    property string selection: ""
    readonly property int place: state.place
    readonly property bool showingDetails: state.showingDetails
    readonly property real listInset: place === 0 ? 18 : 0

    function openDetails() { state.open() }

    MenuMasterDetailModel {
        id: state
        width: root.width
        title: root.title
        selection: root.selection
    }

    Column {
        id: listColumn
        objectName: "menu-list"
        visible: state.listShown
        x: 0
        y: 0
        width: root.place === 0 ? 362 : root.width
        height: root.place === 0 ? root.height - 24 : root.place === 1 ? (root.height - 16) * 2 / 5 : root.height
        spacing: 16
        Item {
            id: titleLine
            width: parent.width - root.listInset
            height: Math.max(titleText.implicitHeight, headerLoader.implicitHeight)
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - headerLoader.width - 8
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: AppTheme.ink
            }
            Loader {
                id: headerLoader
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.headerAction
            }
        }
        Loader {
            width: parent.width
            height: parent.height - titleLine.height - parent.spacing
            sourceComponent: root.list
        }
    }

    Column {
        id: backColumn
        visible: state.detailPage
        width: root.width
        spacing: 8
        AppLink {
            objectName: "menu-back-to-list"
            label: state.backText
            iconName: "arrow_back"
            handler: function() { state.back() }
        }
    }

    Loader {
        id: detailLoader
        visible: root.place !== 2 || state.showingDetails
        x: root.place === 0 ? 360 : 0
        y: root.place === 1 ? listColumn.height + 16 : root.place === 2 ? backColumn.height + 8 : 0
        z: -1
        width: root.place === 0 ? Math.max(0, root.width - 360) : root.width
        height: root.place === 1 ? (root.height - 16) * 3 / 5 : root.place === 2 ? root.height - y : root.height
        sourceComponent: root.detail
    }
}
