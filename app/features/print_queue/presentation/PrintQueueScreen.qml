import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Orders
import Quorvel.PrintQueue

// "/print-queue": this device's printing health, the ticket counts and a card per ticket with
// its print actions. Every text and decision comes from PrintQueueScreenModel.
Item {
    id: screen
    readonly property PrintQueueScreenModel model: queueModel
    readonly property bool narrow: width < 600

    PrintQueueScreenModel { id: queueModel }

    AsyncDataView {
        anchors.fill: parent
        fact: queueModel.jobsFact
        source: AsyncDataSource.Ledger
        errorTitle: queueModel.failedTitle
        onRetry: queueModel.retry()
        loaded: Component {
            AppScrollArea {
                id: page
                width: screen.width // qmllint disable unqualified
                height: screen.height // qmllint disable unqualified
                contentWidth: width
                contentHeight: column.height + 48

                Column {
                    id: column
                    x: screen.narrow ? 12 : 24 // qmllint disable unqualified
                    y: 24
                    width: page.width - 2 * x
                    spacing: 14

                    // Health card.
                    Rectangle {
                        width: column.width
                        height: health.height + 36
                        radius: 20
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.outline
                        Column {
                            id: health
                            x: 18; y: 18
                            width: parent.width - 36
                            spacing: 10
                            Row {
                                spacing: 12
                                width: parent.width
                                Rectangle {
                                    width: 44; height: 44; radius: 14
                                    color: Qt.rgba(queueModel.healthColor.r, queueModel.healthColor.g, queueModel.healthColor.b, 0.12) // qmllint disable unqualified
                                    AppIcon { anchors.centerIn: parent; name: "print"; size: 24; color: queueModel.healthColor } // qmllint disable unqualified
                                }
                                Column {
                                    width: parent.width - 56
                                    spacing: 2
                                    Text {
                                        text: queueModel.title // qmllint disable unqualified
                                        font.family: AppTheme.fontFamily; font.pixelSize: 18; font.weight: Font.DemiBold
                                        color: AppTheme.ink
                                    }
                                    Text {
                                        width: parent.width
                                        text: queueModel.healthText // qmllint disable unqualified
                                        wrapMode: Text.Wrap
                                        font.family: AppTheme.fontFamily; font.pixelSize: 14
                                        color: queueModel.healthColor // qmllint disable unqualified
                                    }
                                    Text {
                                        width: parent.width
                                        visible: queueModel.printerLine.length > 0 // qmllint disable unqualified
                                        text: queueModel.printerLine // qmllint disable unqualified
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.family: AppTheme.fontFamily; font.pixelSize: 13
                                        color: AppTheme.muted
                                    }
                                }
                            }
                            Row {
                                spacing: 10
                                width: parent.width
                                Repeater {
                                    model: queueModel.tiles // qmllint disable unqualified
                                    delegate: Rectangle {
                                        id: tile
                                        required property string label
                                        required property int value
                                        width: (health.width - 20) / 3 // qmllint disable unqualified
                                        height: 72
                                        radius: 14
                                        color: AppTheme.lightPanel
                                        Column {
                                            anchors.centerIn: parent
                                            Text {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: tile.value
                                                font.family: AppTheme.fontFamily; font.pixelSize: 26; font.weight: Font.Bold
                                                color: AppTheme.ink
                                            }
                                            Text {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: tile.label
                                                font.family: AppTheme.fontFamily; font.pixelSize: 13
                                                color: AppTheme.muted
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Cancel All Pending, at the end of its row.
                    CancelAllPendingButton {
                        width: column.width
                        visible: queueModel.showCancelAll // qmllint disable unqualified
                    }

                    Text {
                        visible: queueModel.empty // qmllint disable unqualified
                        width: column.width
                        horizontalAlignment: Text.AlignHCenter
                        topPadding: 24
                        text: queueModel.emptyText // qmllint disable unqualified
                        font.family: AppTheme.fontFamily; font.pixelSize: 15
                        color: AppTheme.muted
                    }

                    Repeater {
                        model: queueModel.cards // qmllint disable unqualified
                        delegate: Rectangle {
                            id: card
                            required property string title
                            required property string badge
                            required property color badgeColor
                            required property string subtitle
                            required property string voidSummary
                            required property var chips
                            required property string errorText
                            required property string voidedNotice
                            required property var order
                            width: column.width // qmllint disable unqualified
                            height: body.height + 32
                            radius: 18
                            color: AppTheme.surface
                            border.width: 1
                            border.color: AppTheme.outline
                            Column {
                                id: body
                                x: 16; y: 16
                                width: parent.width - 32
                                spacing: 8
                                Item {
                                    width: parent.width
                                    height: Math.max(titleText.height, badge.height)
                                    Text {
                                        id: titleText
                                        width: parent.width - badge.width - 12
                                        text: card.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.DemiBold
                                        color: AppTheme.ink
                                    }
                                    Rectangle {
                                        id: badge
                                        anchors.right: parent.right
                                        height: Math.max(26, badgeText.implicitHeight + 10)
                                        width: Math.min(badgeText.implicitWidth + 20, parent.width / 2)
                                        radius: 13
                                        color: Qt.rgba(card.badgeColor.r, card.badgeColor.g, card.badgeColor.b, 0.12)
                                        Text {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            width: parent.width - 16
                                            horizontalAlignment: Text.AlignHCenter
                                            // A long state ("Printed, but couldn't be recorded") wraps in its pill.
                                            wrapMode: Text.Wrap
                                            text: card.badge
                                            font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                                            color: card.badgeColor
                                        }
                                    }
                                }
                                Text {
                                    width: parent.width
                                    text: card.subtitle
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                                    color: AppTheme.muted
                                }
                                Text {
                                    width: parent.width
                                    visible: card.voidSummary.length > 0
                                    text: card.voidSummary
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                                    color: AppTheme.risky
                                }
                                Flow {
                                    width: parent.width
                                    spacing: 8
                                    Repeater {
                                        model: card.chips
                                        delegate: Rectangle {
                                            id: causeChip
                                            required property var modelData
                                            height: 26
                                            width: chipText.implicitWidth + 20
                                            radius: 13
                                            color: AppTheme.lightPanel
                                            Text {
                                                id: chipText
                                                anchors.centerIn: parent
                                                text: causeChip.modelData
                                                textFormat: Text.PlainText
                                                font.family: AppTheme.fontFamily; font.pixelSize: 12
                                                color: AppTheme.ink
                                            }
                                        }
                                    }
                                }
                                Rectangle {
                                    width: parent.width
                                    visible: card.errorText.length > 0
                                    height: visible ? errorText.implicitHeight + 16 : 0
                                    radius: 10
                                    color: Qt.rgba(0x8E / 255, 0x34 / 255, 0x34 / 255, 0.08)
                                    Text {
                                        id: errorText
                                        x: 10; y: 8
                                        width: parent.width - 20
                                        text: card.errorText
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.family: AppTheme.fontFamily; font.pixelSize: 13
                                        color: AppTheme.risky
                                    }
                                }
                                Rectangle {
                                    width: parent.width
                                    visible: card.voidedNotice.length > 0
                                    height: visible ? voidedText.implicitHeight + 16 : 0
                                    radius: 10
                                    color: AppTheme.lightPanel
                                    Text {
                                        id: voidedText
                                        x: 10; y: 8
                                        width: parent.width - 20
                                        text: card.voidedNotice
                                        wrapMode: Text.Wrap
                                        font.family: AppTheme.fontFamily; font.pixelSize: 13
                                        color: AppTheme.muted
                                    }
                                }
                                PrintActionButtons {
                                    width: parent.width
                                    order: card.order
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
