import QtQuick
import Quorvel.Kit
import Quorvel.Shifts
import Quorvel.Compliance

// Cash Out: the day's header, takings and the checklist; then the result of the cash out.
Rectangle {
    id: screen
    property AppRouter router: null
    readonly property bool beside: cashOut.besideAt(width)
    color: AppTheme.pageBackground

    CashOutScreenModel {
        id: cashOut
        view: screen
        router: screen.router
    }

    LeaveTrainingFirst {
        anchors.fill: parent
        visible: cashOut.mode === CashOutScreenModel.Training
        title: cashOut.trainingTitle()
    }

    AppScrollArea {
        anchors.fill: parent
        visible: cashOut.mode === CashOutScreenModel.NoDay
        contentWidth: width
        contentHeight: noDay.height + 40
        NoBusinessDayView {
            id: noDay
            x: 20
            y: 20
            width: Math.min(640, screen.width - 40)
        }
    }

    // The result of the cash out.
    AppScrollArea {
        anchors.fill: parent
        visible: cashOut.mode === CashOutScreenModel.Result
        contentWidth: width
        contentHeight: Math.max(height, resultCard.height + 48)
        Rectangle {
            id: resultCard
            anchors.centerIn: parent
            width: Math.min(560, screen.width - 32)
            height: resultColumn.implicitHeight + 48
            radius: 20
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
            Column {
                id: resultColumn
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 56
                    radius: 14
                    color: cashOut.resultFailed ? AppTheme.warning : AppTheme.teal
                    AppIcon {
                        anchors.centerIn: parent
                        name: cashOut.resultFailed ? "folder_off" : "event_available"
                        size: 30
                        color: "white"
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cashOut.resultTitle
                    wrapMode: Text.Wrap
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    AppSpinner { visible: cashOut.resultWorking; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        width: Math.min(implicitWidth, resultColumn.width - 30)
                        horizontalAlignment: Text.AlignHCenter
                        text: cashOut.resultLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: cashOut.resultFailed ? AppTheme.destructive : AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.bold: cashOut.resultFailed
                    }
                }
                Text {
                    width: parent.width
                    visible: cashOut.resultNote.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: cashOut.resultNote
                    wrapMode: Text.Wrap
                    color: AppTheme.warning
                    font.family: AppTheme.fontFamily
                }
                AppActionBar {
                    width: parent.width
                    visible: !cashOut.resultWorking && !cashOut.resultFailed
                    size: AppActionBarModel.Finishing
                    actions: [ AppAction { label: cashOut.texts.done; kind: AppAction.Main; handler: function() { cashOut.done() } } ]
                }
                AppActionBar {
                    width: parent.width
                    visible: !cashOut.resultWorking && cashOut.resultFailed
                    actions: [
                        AppAction { label: cashOut.texts.done; kind: AppAction.Dismiss; handler: function() { cashOut.done() } },
                        AppAction { label: cashOut.texts.tryAgain; kind: AppAction.Main; icon: "refresh"; handler: function() { cashOut.tryAgain() } }
                    ]
                }
            }
        }
    }

    // The day, its takings and the checklist, side by side or stacked.
    AppScrollArea {
        id: scroller
        objectName: "cashOutChecklist"
        anchors.fill: parent
        visible: cashOut.mode === CashOutScreenModel.Checklist
        contentWidth: width
        contentHeight: layout.height + 48

        Item {
            id: layout
            x: 24
            y: 24
            width: scroller.width - 48
            height: screen.beside ? Math.max(content.height, panel.height) : content.height + 24 + panel.height

            Column {
                id: content
                width: screen.beside ? layout.width - 360 - 24 : layout.width
                spacing: 0

                Rectangle {
                    width: parent.width
                    visible: cashOut.forcedNotice.length > 0
                    height: visible ? forced.implicitHeight + 24 : 0
                    radius: 12
                    color: AppTheme.warningNoticeFill
                    Text {
                        id: forced
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: cashOut.forcedNotice
                        wrapMode: Text.Wrap
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                    }
                }
                Item { width: 1; height: cashOut.forcedNotice.length > 0 ? 16 : 0 }
                Text {
                    width: parent.width
                    text: cashOut.headerTitle
                    wrapMode: Text.Wrap
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 26
                    font.bold: true
                }
                Flow {
                    width: parent.width
                    spacing: 12
                    topPadding: 6
                    Text {
                        visible: cashOut.cashedInLine.length > 0
                        text: cashOut.cashedInLine
                        textFormat: Text.PlainText
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                    }
                    Rectangle {
                        visible: cashOut.hoursPill.length > 0
                        width: pill.implicitWidth + 20
                        height: pill.implicitHeight + 8
                        radius: height / 2
                        color: AppTheme.lightPanel
                        Text {
                            id: pill
                            anchors.centerIn: parent
                            text: cashOut.hoursPill
                            color: AppTheme.ink
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                }
                Item { width: 1; height: 24 }
                DayTakingsCard {
                    width: parent.width
                    height: implicitHeight
                    dayId: cashOut.dayId
                }
            }
            ClosingChecklistPanel {
                id: panel
                x: screen.beside ? layout.width - 360 : 0
                y: screen.beside ? 0 : content.height + 24
                width: screen.beside ? 360 : layout.width
                height: implicitHeight
                router: screen.router
                title: cashOut.panelTitle()
                mainLabel: cashOut.mainLabel
                caption: cashOut.panelCaption()
                busy: cashOut.busy
                onMainPressed: function(dayId) { cashOut.cashOut(dayId) }
            }
        }
    }
}
