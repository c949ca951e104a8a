import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Orders
import Quorvel.PrintQueue

// The Settings page's compact print queue: this device's printing status, the open day's
// tickets newest first with their print actions, and a read-only receipt preview of a tapped
// ticket.
Rectangle {
    id: panel
    readonly property PrintQueuePanelModel model: panelModel

    radius: 24
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    PrintQueuePanelModel { id: panelModel }

    Flow {
        id: header
        x: 18; y: 18
        width: panel.width - 36
        spacing: 10
        Row {
            spacing: 10
            Rectangle {
                width: 36; height: 36; radius: 12
                color: Qt.rgba(panelModel.statusColor.r, panelModel.statusColor.g, panelModel.statusColor.b, 0.12)
                AppIcon { anchors.centerIn: parent; name: "print"; size: 20; color: panelModel.statusColor }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: panelModel.title
                font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
                color: AppTheme.ink
            }
        }
        CancelAllPendingButton {
            visible: panelModel.showCancelAll
            width: implicitWidth
            compact: true
        }
        Rectangle {
            height: 28
            width: pill.implicitWidth + 24
            radius: 14
            color: Qt.rgba(panelModel.statusColor.r, panelModel.statusColor.g, panelModel.statusColor.b, 0.12)
            Row {
                id: pill
                anchors.centerIn: parent
                spacing: 6
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: panelModel.statusColor }
                Text { text: panelModel.statusLabel; font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold; color: panelModel.statusColor }
            }
        }
    }
    Rectangle { id: divider; y: header.y + header.height + 12; width: panel.width; height: 1; color: AppTheme.outline }

    AsyncDataView {
        y: divider.y + 1
        width: panel.width
        height: panel.height - y - 12
        fact: panelModel.jobsFact
        source: AsyncDataSource.Ledger
        errorTitle: panelModel.failedTitle
        onRetry: panelModel.retry()
        loaded: Component {
            Item {
                width: panel.width // qmllint disable unqualified
                height: panel.height - divider.y - 13 // qmllint disable unqualified
                Text {
                    visible: panelModel.empty // qmllint disable unqualified
                    anchors.centerIn: parent
                    text: panelModel.emptyText // qmllint disable unqualified
                    font.family: AppTheme.fontFamily; font.pixelSize: 14
                    color: AppTheme.muted
                }
                ListView {
                    visible: !panelModel.empty // qmllint disable unqualified
                    anchors.fill: parent
                    clip: true
                    ScrollBar.vertical: AppScrollBar {}
                    model: panelModel.jobs // qmllint disable unqualified
                    delegate: Item {
                        id: job
                        required property int index
                        required property string orderId
                        required property string place
                        required property string stateLabel
                        required property color stateColor
                        required property string timeText
                        required property string amountText
                        required property var order
                        width: ListView.view.width
                        height: Math.max(62, jobTexts.implicitHeight + 20)
                        MouseArea { anchors.fill: parent; onClicked: panelModel.openPreview(job.index) } // qmllint disable unqualified
                        Rectangle { x: 20; y: 27; width: 8; height: 8; radius: 4; color: job.stateColor }
                        Column {
                            id: jobTexts
                            x: 38
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - x - amount.width - actions.width - 40
                            Text {
                                width: parent.width
                                text: job.place
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                                color: AppTheme.ink
                            }
                            Text {
                                width: parent.width
                                text: job.stateLabel + "  \u00b7  " + job.timeText
                                textFormat: Text.PlainText
                                // Beside the print buttons of a narrow panel the time goes under the state.
                                wrapMode: Text.Wrap
                                font.family: AppTheme.fontFamily; font.pixelSize: 12
                                color: job.stateColor
                            }
                        }
                        Text {
                            id: amount
                            anchors.right: actions.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: job.amountText
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                            color: AppTheme.ink
                        }
                        PrintActionButtons {
                            id: actions
                            anchors.right: parent.right
                            anchors.rightMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            width: 136  // three icon buttons side by side
                            order: job.order
                            icons: true
                            alignEnd: true
                        }
                        Rectangle { visible: job.index > 0; x: 20; width: parent.width - 40; height: 1; color: AppTheme.outline }
                    }
                }
            }
        }
    }

    AppNoticeDialog {
        id: preview
        parent: T.Overlay.overlay
        title: panelModel.previewTitle
        frameWidth: 380
        buttonLabel: "Close"
        onClosed: panelModel.closePreview()

        Column {
            width: parent.width
            spacing: 8
            AsyncText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                fact: panelModel.restaurantName
                what: "the restaurant name"
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
            Repeater {
                model: panelModel.previewMeta
                delegate: Row {
                    id: metaRow
                    required property string label
                    required property string value
                    width: parent ? parent.width : 0
                    Text { width: 72; text: metaRow.label; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted }
                    Text { width: parent.width - 72; text: metaRow.value; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.ink }
                }
            }
            Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
            Repeater {
                model: panelModel.previewLines
                delegate: Column {
                    id: previewLine
                    required property string title
                    required property string amount
                    required property string options
                    required property string note
                    width: parent ? parent.width : 0
                    Item {
                        width: parent.width
                        height: lineTitle.implicitHeight
                        Text { id: lineTitle; width: parent.width - lineAmount.width - 8; text: previewLine.title; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.ink }
                        Text { id: lineAmount; anchors.right: parent.right; text: previewLine.amount; textFormat: Text.PlainText; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.ink }
                    }
                    Text { visible: previewLine.options.length > 0; width: parent.width; text: previewLine.options; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.muted }
                    Text { visible: previewLine.note.length > 0; width: parent.width; text: previewLine.note; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.muted }
                }
            }
            Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
            Repeater {
                model: panelModel.previewBreakdown
                delegate: Item {
                    id: breakdownRow
                    required property string label
                    required property string value
                    width: parent ? parent.width : 0
                    height: 20
                    Text { text: breakdownRow.label; textFormat: Text.PlainText; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.ink }
                    Text { anchors.right: parent.right; text: breakdownRow.value; textFormat: Text.PlainText; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.ink }
                }
            }
            Rectangle { visible: panelModel.previewNote.length > 0; width: parent.width; height: 1; color: AppTheme.outline }
            Text { visible: panelModel.previewNote.length > 0; width: parent.width; text: panelModel.previewNote; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.ink }
        }
    }
    Connections {
        target: panelModel
        function onPreviewChanged() {
            if (panelModel.previewOpen && !preview.visible) preview.open()
            else if (!panelModel.previewOpen && preview.visible) preview.close()
        }
    }
}
