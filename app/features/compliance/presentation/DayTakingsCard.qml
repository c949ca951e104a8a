import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Compliance

// One business day's takings: the total, cash against card, voids, refunds, discounts and the
// paid orders.
Rectangle {
    id: card
    property string dayId: ""
    property string title: takings.texts.takings

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    DayTakingsCardModel {
        id: takings
        view: card
        dayId: card.dayId
    }

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14

        Text {
            width: parent.width
            text: card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
        }
        AppSpinner {
            visible: takings.loadState === 0
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Column {
            width: parent.width
            spacing: 8
            visible: takings.loadState === 2
            Text {
                width: parent.width
                text: takings.errorTitle
                wrapMode: Text.Wrap
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                width: parent.width
                text: takings.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Compact
                alignment: Qt.AlignLeft
                actions: [ AppAction { label: takings.texts.tryAgain; kind: AppAction.Action; icon: "refresh"; handler: function() { takings.retry() } } ]
            }
        }
        Column {
            width: parent.width
            spacing: 14
            visible: takings.loadState === 1

            Text {
                text: takings.texts.total
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Text {
                objectName: "cash-out-total"
                text: takings.total
                color: AppTheme.teal
                font.family: AppTheme.fontFamily
                font.pixelSize: 34
                font.bold: true
            }
            Row {
                id: bar
                width: parent.width
                height: 10
                readonly property bool empty: takings.cashWeight <= 0 && takings.cardWeight <= 0
                readonly property real sum: takings.cashWeight + takings.cardWeight
                Rectangle {
                    visible: bar.empty
                    width: bar.width
                    height: 10
                    radius: 5
                    color: AppTheme.outline
                }
                Rectangle {
                    visible: !bar.empty && takings.cashWeight > 0
                    width: bar.empty ? 0 : bar.width * takings.cashWeight / bar.sum
                    height: 10
                    radius: 5
                    color: AppTheme.teal
                }
                Rectangle {
                    visible: !bar.empty && takings.cardWeight > 0
                    width: bar.empty ? 0 : bar.width * takings.cardWeight / bar.sum
                    height: 10
                    radius: 5
                    color: AppTheme.information
                }
            }
            Flow {
                width: parent.width
                spacing: 18
                Row {
                    spacing: 6
                    Rectangle { width: 10; height: 10; radius: 5; color: AppTheme.teal; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: takings.cash; color: AppTheme.ink; font.family: AppTheme.fontFamily }
                }
                Row {
                    spacing: 6
                    Rectangle { width: 10; height: 10; radius: 5; color: AppTheme.information; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: takings.card; color: AppTheme.ink; font.family: AppTheme.fontFamily }
                }
            }
            GridLayout {
                id: tiles
                width: parent.width
                columns: takings.tileColumnsAt(width)
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: takings.tiles
                    delegate: Rectangle {
                        id: figure
                        required property string title
                        required property string amount
                        required property string count
                        objectName: "takings-tile"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        // A tile without a count line keeps its row's height and top.
                        Layout.fillHeight: true
                        implicitHeight: tileColumn.implicitHeight + 20
                        radius: 12
                        color: AppTheme.lightPanel
                        Column {
                            id: tileColumn
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 2
                            Text { text: figure.title; color: AppTheme.muted; font.family: AppTheme.fontFamily; font.pixelSize: 13 }
                            Text { text: figure.amount; color: AppTheme.ink; font.family: AppTheme.fontFamily; font.pixelSize: 18; font.bold: true }
                            Text { visible: figure.count.length > 0; text: figure.count; color: AppTheme.muted; font.family: AppTheme.fontFamily; font.pixelSize: 13 }
                        }
                    }
                }
            }
            Text {
                objectName: "cash-out-orders-line"
                width: parent.width
                text: takings.ordersLine
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
            }
        }
    }
}
