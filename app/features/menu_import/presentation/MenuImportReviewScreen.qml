import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.MenuImport

// "Review Menu Import": what the reading found, grouped and editable, before one write. The shared
// choices and the dish rows are a lazy list; the view model checks every dish before "Import Menu".
AppDialogFrame {
    id: screen
    property MenuImportReviewModel review: null

    title: review ? review.title : ""
    frameWidth: 100000
    blockBack: review ? review.finishing : false
    busy: review ? review.finishing : false
    note: review ? review.selectedText : ""
    actions: [cancelAction, importAction]

    AppAction {
        id: cancelAction
        label: MenuImportTexts.cancel
        kind: AppAction.Dismiss
        handler: screen.review && !screen.review.finishing ? function() { screen.finish() } : null
    }
    AppAction {
        id: importAction
        label: MenuImportTexts.importMenu
        kind: AppAction.Main
        handler: screen.review && screen.review.canImport ? function() {
            if (screen.review.finish()) screen.finish(true)
        } : null
    }

    Connections {
        target: screen.review
        function onFocusRequested() {
            list.positionViewAtIndex(screen.review.focusRow, ListView.Beginning)
            const row = list.itemAtIndex(screen.review.focusRow) as MenuImportReviewRow
            if (row) row.focusRequired(screen.review.focusField)
        }
    }

    Item {
        width: parent ? parent.width : 0
        height: Math.max(240, screen.windowHeight - 220)

        ListView {
            id: list
            objectName: "reviewList"
            anchors.fill: parent
            clip: true
            spacing: 8
            // The first frame makes the rows in view alone; those just past it are made once it is
            // drawn, so scrolling finds them ready. Later, not in the handler: a renderer on this
            // thread tells of the swap before its frame returns, and rows made then delay it.
            cacheBuffer: 0
            Timer {
                id: widenCache
                interval: 0
                onTriggered: list.cacheBuffer = 200
            }
            Connections {
                target: list.Window.window
                enabled: list.cacheBuffer === 0
                function onFrameSwapped() { widenCache.start() }
            }
            // Rows are made once the list has its width: the first time the screen opens, the list
            // is made before the frame lays it out, and rows made then, at no width, were made
            // again at the real one.
            model: screen.review && list.width > 0 ? screen.review.rows : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            header: MenuImportReviewHeader { width: list.width; review: screen.review } // qmllint disable unqualified
            // Start above the header, which grows after the list has placed its first row; once
            // the owner scrolls the list stays where they put it.
            property bool ownerMoved: false
            onMovementStarted: ownerMoved = true
            Connections {
                target: list.headerItem
                function onHeightChanged() { if (!list.ownerMoved) list.positionViewAtBeginning() }
            }
            // "Choices" above the shared choices, "Menu Items" above the dishes.
            section.property: "part"
            section.delegate: Text {
                id: sectionTitle
                required property string section
                width: list.width // qmllint disable unqualified
                topPadding: 6
                bottomPadding: 6
                text: sectionTitle.section
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                color: AppTheme.ink
            }
            delegate: MenuImportReviewRow {
                width: list.width // qmllint disable unqualified
                review: screen.review // qmllint disable unqualified
            }
        }

        // Made when the import starts: until then it would be made hidden with every review.
        Loader {
            anchors.fill: parent
            active: screen.review ? screen.review.finishing : false
            sourceComponent: Rectangle {
                color: Qt.rgba(1, 1, 1, 0.85)
                Column {
                    anchors.centerIn: parent
                    spacing: 10
                    AppSpinner { anchors.horizontalCenter: parent.horizontalCenter; size: 32 }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: MenuImportTexts.importingMenu
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: AppTheme.ink
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: MenuImportTexts.savingMenu
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: AppTheme.muted
                    }
                }
            }
        }
    }
}
