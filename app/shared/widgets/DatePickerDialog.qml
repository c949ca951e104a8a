import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// Picks one day between `firstDay` and `lastDay`, opening on `initialDay`; "OK" gives
// picked(day); "Cancel", Escape or a tap outside dismiss it without a change.
AppDialogFrame {
    id: picker
    // "YYYY-MM-DD"
    property alias firstDay: calendar.firstDay
    property alias lastDay: calendar.lastDay
    property alias initialDay: calendar.initialDay
    signal picked(string day)

    title: calendar.selectedText
    frameWidth: 360
    closeOnTapOutside: true
    onAboutToShow: calendar.reset()
    actions: [
        AppAction { label: KitTexts.cancel; kind: AppAction.Dismiss; handler: function() { picker.close() } },
        AppAction {
            label: KitTexts.ok; kind: AppAction.Main
            handler: function() { picker.picked(calendar.selectedDay); picker.close() }
        }
    ]

    DatePickerModel { id: calendar }

    Column {
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: 40
            Button {
                objectName: "previousMonth"
                anchors.left: parent.left
                width: 40; height: 40
                enabled: calendar.canShowPrevious
                flat: true
                Accessible.name: "Previous month"
                onClicked: calendar.showPrevious()
                contentItem: AppIcon {
                    name: "chevron_left"; size: 22
                    color: parent.enabled ? AppTheme.ink : AppTheme.outline
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                anchors.centerIn: parent
                text: calendar.monthTitle
                font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Button {
                objectName: "nextMonth"
                anchors.right: parent.right
                width: 40; height: 40
                enabled: calendar.canShowNext
                flat: true
                Accessible.name: "Next month"
                onClicked: calendar.showNext()
                contentItem: AppIcon {
                    name: "chevron_right"; size: 22
                    color: parent.enabled ? AppTheme.ink : AppTheme.outline
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
            }
        }

        Grid {
            id: grid
            columns: 7
            width: parent.width
            readonly property real cell: width / 7

            Repeater {
                model: calendar.weekdays
                Text {
                    required property string modelData
                    width: grid.cell; height: 28 // qmllint disable unqualified
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                    color: AppTheme.muted
                }
            }
            Repeater {
                model: calendar.cells
                Item {
                    id: dayCell
                    required property int day
                    required property string date
                    required property bool inMonth
                    required property bool allowed
                    required property bool selected
                    width: grid.cell; height: Math.min(grid.cell, 40) // qmllint disable unqualified
                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, parent.height) - 4
                        height: width
                        radius: width / 2
                        color: dayCell.selected ? AppTheme.teal : (dayTap.pressed ? AppTheme.outline : "transparent")
                    }
                    Text {
                        anchors.centerIn: parent
                        text: dayCell.day
                        font.family: AppTheme.fontFamily; font.pixelSize: 14
                        color: dayCell.selected ? "white"
                               : !dayCell.allowed ? AppTheme.outline
                               : dayCell.inMonth ? AppTheme.ink : AppTheme.muted
                    }
                    MouseArea {
                        id: dayTap
                        anchors.fill: parent
                        enabled: dayCell.allowed
                        onClicked: calendar.selectDay(dayCell.date) // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
