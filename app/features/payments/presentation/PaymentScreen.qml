import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Payments

// The Payments page: one card per table with orders to settle; a tap opens its pay flow.
Rectangle {
    id: screen
    color: AppTheme.pageBackground

    PaymentScreenModel {
        id: screenModel
        view: screen
    }

    AsyncDataView {
        anchors.fill: parent
        fact: screenModel.fact
        source: AsyncDataSource.Ledger
        errorTitle: screenModel.errorTitle
        onRetry: screenModel.retry()
        loaded: Component {
            Item {
                Column {
                    objectName: "paymentsEmpty"
                    visible: screenModel.empty // qmllint disable unqualified
                    anchors.centerIn: parent
                    width: Math.min(360, parent.width - 40)
                    spacing: 8
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "cash"
                        size: 48
                        color: AppTheme.muted
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: screenModel.emptyTitle // qmllint disable unqualified
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: AppTheme.ink
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: screenModel.emptyMessage // qmllint disable unqualified
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: AppTheme.muted
                    }
                }
                ListView {
                    objectName: "settleableList"
                    visible: !screenModel.empty // qmllint disable unqualified
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: AppScrollBar {}
                    model: screenModel.cards // qmllint disable unqualified
                    delegate: Rectangle {
                        id: card
                        required property string name
                        required property string orders
                        required property string amount
                        required property int index
                        width: ListView.view.width
                        height: 72
                        radius: 16
                        color: AppTheme.surface
                        border.color: AppTheme.outline
                        TapHandler { onTapped: screenModel.openCard(card.index) } // qmllint disable unqualified
                        Column {
                            anchors.left: parent.left
                            anchors.leftMargin: 20
                            anchors.right: amount.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: card.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 16
                                font.weight: Font.Bold
                                color: AppTheme.ink
                            }
                            Text {
                                text: card.orders
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                color: AppTheme.muted
                            }
                        }
                        Text {
                            id: amount
                            anchors.right: chevron.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.amount
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            color: AppTheme.ink
                        }
                        AppIcon {
                            id: chevron
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"
                            size: 22
                            color: AppTheme.muted
                        }
                    }
                }
            }
        }
    }
}
