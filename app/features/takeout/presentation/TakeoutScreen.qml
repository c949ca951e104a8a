import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Takeout

// The counter queue: placed, ready and collected tickets; side by side when wide, stacked and
// scrolling when narrow.
Rectangle {
    id: screen
    readonly property bool wide: counter.sideBySideAt(width)
    color: AppTheme.pageBackground

    TakeoutScreenModel {
        id: counter
        view: screen
    }

    // The title with "New Takeout Order" at the end of its line, or under it when both don't fit.
    component Heading: Item {
        id: heading
        readonly property bool stacked: newOrder.visible && title.implicitWidth + 12 + newOrder.implicitWidth > width
        implicitHeight: stacked ? title.implicitHeight + 10 + newOrder.implicitHeight
                                : Math.max(title.implicitHeight, newOrder.implicitHeight)
        Text {
            id: title
            y: heading.stacked ? 0 : (heading.height - height) / 2
            text: counter.heading // qmllint disable unqualified
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
            color: AppTheme.ink
        }
        AppActionBar {
            id: newOrder
            objectName: "newTakeoutOrder"
            visible: counter.canWork // qmllint disable unqualified
            x: heading.width - width
            y: heading.stacked ? title.implicitHeight + 10 : (heading.height - height) / 2
            width: Math.min(implicitWidth, heading.width)
            size: AppActionBarModel.Compact
            actions: [ AppAction { label: counter.newOrderLabel; kind: AppAction.Main; icon: "add"; handler: function() { counter.newOrder() } } ] // qmllint disable unqualified
        }
    }

    component QueueColumn: Column {
        id: queueColumn
        property string title
        property string emptyText
        property RowListModel cards: null
        property bool bounded: false
        spacing: 10
        Text {
            text: queueColumn.title
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
            font.letterSpacing: 0.6
            color: AppTheme.muted
        }
        Text {
            visible: queueColumn.cards !== null && queueColumn.cards.count === 0
            width: queueColumn.width
            text: queueColumn.emptyText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.muted
        }
        AppScrollArea {
            id: cardScroller
            width: queueColumn.width
            height: queueColumn.bounded ? Math.max(0, queueColumn.height - y) : cardColumn.implicitHeight
            contentHeight: cardColumn.implicitHeight
            interactive: queueColumn.bounded && contentHeight > height
            clip: queueColumn.bounded
            Column {
                id: cardColumn
                width: cardScroller.roomWidth
                spacing: 10
                Repeater {
                    model: queueColumn.cards
                    TakeoutTicketCard {
                        id: ticketCard
                        required card
                        width: cardColumn.width // qmllint disable unqualified
                        onToggled: counter.toggleExpanded(ticketCard.card.id) // qmllint disable unqualified
                        onMoved: (target) => counter.move(ticketCard.card.id, target)
                        onVoided: (reason) => counter.voidTicket(ticketCard.card.id, reason)
                    }
                }
            }
        }
    }

    AsyncDataView {
        anchors.fill: parent
        fact: counter.fact
        source: AsyncDataSource.Ledger
        errorTitle: counter.errorTitle
        onRetry: counter.retry()
        loaded: Component {
            Item {
                // Wide: heading above three equal columns as tall as the screen allows.
                Item {
                    objectName: "counterWide"
                    visible: screen.wide // qmllint disable unqualified
                    anchors.fill: parent
                    anchors.margins: 20
                    Heading { id: wideHeading; width: parent.width }
                    Row {
                        id: wideColumns
                        anchors.top: wideHeading.bottom
                        anchors.topMargin: 16
                        anchors.bottom: parent.bottom
                        width: parent.width
                        spacing: 16
                        Repeater {
                            model: screen.wide ? counter.columns : null // qmllint disable unqualified
                            QueueColumn {
                                required title
                                required emptyText
                                required cards
                                width: (wideColumns.width - 2 * wideColumns.spacing) / 3 // qmllint disable unqualified
                                height: wideColumns.height // qmllint disable unqualified
                                bounded: true
                            }
                        }
                    }
                }
                // Narrow: one scrolling column, placed, ready, collected.
                AppScrollArea {
                    objectName: "counterNarrow"
                    visible: !screen.wide // qmllint disable unqualified
                    anchors.fill: parent
                    contentHeight: stack.implicitHeight + 40
                    Column {
                        id: stack
                        x: 16
                        y: 20
                        width: parent.width - 32
                        spacing: 20
                        Heading { width: stack.width }
                        Repeater {
                            model: screen.wide ? null : counter.columns // qmllint disable unqualified
                            QueueColumn {
                                required title
                                required emptyText
                                required cards
                                width: stack.width // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
    }
}
