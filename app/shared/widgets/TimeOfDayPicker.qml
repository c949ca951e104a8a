import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// Picks a time of day on a 12-hour clock with AM and PM. `helpText` heads it; it opens at
// `startMinutes`; "OK" gives picked(hour 0-23, minute); "Cancel", Escape or a tap outside
// dismiss it without a change.
AppDialogFrame {
    id: picker
    property string helpText: ""
    property alias startMinutes: clock.startMinutes
    signal picked(int hour, int minute)

    title: helpText
    frameWidth: 320
    closeOnTapOutside: true
    actions: [
        AppAction { label: KitTexts.cancel; kind: AppAction.Dismiss; handler: function() { picker.close() } },
        AppAction {
            label: KitTexts.ok; kind: AppAction.Main
            handler: function() { picker.picked(clock.hour, clock.minute); picker.close() }
        }
    ]

    TimeOfDayPickerModel { id: clock }

    Column {
        width: parent.width
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: clock.text
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 32
            font.weight: Font.DemiBold
            color: AppTheme.ink
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Tumbler {
                id: hours
                objectName: "hoursColumn"
                width: 64; height: 150
                model: 12
                visibleItemCount: 3
                currentIndex: clock.hour12 - 1
                onCurrentIndexChanged: clock.hour12 = currentIndex + 1
                delegate: Text {
                    id: hourText
                    required property int index
                    text: index + 1
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    font.family: AppTheme.fontFamily; font.pixelSize: 20
                    color: Tumbler.displacement === 0 ? AppTheme.ink : AppTheme.muted
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2

                    // A click on a number picks it, as a drag to it would.
                    TapHandler { onTapped: clock.hour12 = hourText.index + 1 } // qmllint disable unqualified
                }

                // The wheel and a touchpad turn the column a number per notch.
                WheelHandler { target: null; onWheel: (event) => clock.turnHours(event.angleDelta.y) }
            }
            Tumbler {
                id: minutes
                objectName: "minutesColumn"
                width: 64; height: 150
                model: 60
                visibleItemCount: 3
                currentIndex: clock.minute
                onCurrentIndexChanged: clock.minute = currentIndex
                delegate: Text {
                    id: minuteText
                    required property int index
                    text: index < 10 ? "0" + index : index
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    font.family: AppTheme.fontFamily; font.pixelSize: 20
                    color: Tumbler.displacement === 0 ? AppTheme.ink : AppTheme.muted
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2

                    // A click on a number picks it, as a drag to it would.
                    TapHandler { onTapped: clock.minute = minuteText.index } // qmllint disable unqualified
                }

                // The wheel and a touchpad turn the column a number per notch.
                WheelHandler { target: null; onWheel: (event) => clock.turnMinutes(event.angleDelta.y) }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                PresetChip { label: KitTexts.am; selected: !clock.pm; onTapped: clock.pm = false }
                PresetChip { label: KitTexts.pm; selected: clock.pm; onTapped: clock.pm = true }
            }
        }
    }
}
