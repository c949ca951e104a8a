import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Settings

// The week's opening times: a switch per day and two time chips per open day. Every change goes
// to the editor model's change callback; the editor itself keeps nothing.
AppField {
    id: field
    required property StoreHoursEditorModel editor
    property string fieldError: ""

    label: field.editor.texts.openingTimes
    required: true
    liveError: fieldError

    Column {
        id: rows
        width: field.width
        spacing: 0
        onWidthChanged: field.editor.availableWidth = width
        Component.onCompleted: field.editor.availableWidth = width

        Row {
            visible: field.editor.wide
            width: parent.width
            height: visible ? 28 : 0
            Text { width: parent.width - 2 * field.editor.timeColumnWidth - 60; text: field.editor.texts.dayColumn; color: AppTheme.muted; font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            Text { width: field.editor.timeColumnWidth; text: field.editor.texts.opensColumn; color: AppTheme.muted; font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            Text { width: field.editor.timeColumnWidth; text: field.editor.texts.closesColumn; color: AppTheme.muted; font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            Text { width: 60; text: field.editor.texts.openColumn; horizontalAlignment: Text.AlignHCenter; color: AppTheme.muted; font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
        }
        Rectangle { visible: field.editor.wide; width: parent.width; height: 1; color: AppTheme.outline }

        Repeater {
            model: field.editor
            delegate: Column {
                id: day
                required property int weekday
                required property string dayName
                required property bool isOpen
                required property string openingText
                required property string closingText
                required property bool openingUnset
                required property bool closingUnset
                width: rows.width // qmllint disable unqualified

                Item {
                    width: parent.width
                    height: 44
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - (field.editor.wide ? 2 * field.editor.timeColumnWidth : 70) - 60 // qmllint disable unqualified
                        text: day.dayName
                        textFormat: Text.PlainText
                        // The day's name: one line, cut with an ellipsis beside the times.
                        readonly property bool elideAllowed: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: day.isOpen ? AppTheme.ink : AppTheme.muted
                    }
                    Row {
                        visible: field.editor.wide && day.isOpen // qmllint disable unqualified
                        x: parent.width - 60 - 2 * field.editor.timeColumnWidth // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        TimeChip { width: field.editor.timeColumnWidth - 4; text: day.openingText; unset: day.openingUnset; closing: false; weekday: day.weekday } // qmllint disable unqualified
                        TimeChip { width: field.editor.timeColumnWidth - 4; text: day.closingText; unset: day.closingUnset; closing: true; weekday: day.weekday } // qmllint disable unqualified
                    }
                    Text {
                        visible: !day.isOpen
                        // The narrow layout's 70 beside the switch: a width bound to the text's own
                        // loops when the layout changes.
                        x: parent.width - 60 - width
                        width: field.editor.wide ? 2 * field.editor.timeColumnWidth : 70 // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: field.editor.texts.closed // qmllint disable unqualified
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.muted
                    }
                    Switch {
                        objectName: "dayOpen" + day.weekday
                        // The column's own width: the switch's padding would reach over the
                        // closing time beside it.
                        x: parent.width - 60
                        width: 60
                        anchors.verticalCenter: parent.verticalCenter
                        checked: day.isOpen
                        enabled: field.editor.enabled // qmllint disable unqualified
                        onToggled: field.editor.setDayOpen(day.weekday, checked) // qmllint disable unqualified
                    }
                }
                Row {
                    visible: !field.editor.wide && day.isOpen // qmllint disable unqualified
                    height: visible ? 40 : 0
                    anchors.right: parent.right
                    spacing: 6
                    TimeChip { width: field.editor.timeColumnWidth; text: day.openingText; unset: day.openingUnset; closing: false; weekday: day.weekday } // qmllint disable unqualified
                    TimeChip { width: field.editor.timeColumnWidth; text: day.closingText; unset: day.closingUnset; closing: true; weekday: day.weekday } // qmllint disable unqualified
                }
            }
        }
    }

    component TimeChip: Button {
        id: chip
        property bool unset: false
        property bool closing: false
        property int weekday: 0
        objectName: (closing ? "closes" : "opens") + weekday
        height: 32
        leftPadding: 4
        rightPadding: 4
        enabled: field.editor.enabled // qmllint disable unqualified
        flat: true
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        contentItem: Text {
            text: chip.text
            textFormat: Text.PlainText
            font: chip.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: chip.unset ? field.editor.unsetColor : (chip.enabled ? AppTheme.ink : AppTheme.muted) // qmllint disable unqualified
        }
        background: Rectangle {
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: AppTheme.outline
        }
        onClicked: {
            timePicker.weekday = chip.weekday // qmllint disable unqualified
            timePicker.closing = chip.closing
            timePicker.helpText = field.editor.pickerHelp(chip.closing)
            timePicker.startMinutes = field.editor.pickerStart(chip.weekday, chip.closing)
            timePicker.open()
        }
    }

    TimeOfDayPicker {
        id: timePicker
        property int weekday: 0
        property bool closing: false
        parent: T.Overlay.overlay
        onPicked: function(hour, minute) { field.editor.pickTime(weekday, closing, hour, minute) }
    }
}
