import QtQuick
import Quorvel.Kit

// A risky question that also asks why; answers with the trimmed reason.
AppConfirmationDialog {
    id: dialog
    property string hint: ""
    property string notice: ""
    readonly property alias reasonText: reasonInput

    risky: true
    confirmHandler: function() { dialog.finish(reasonInput.text.trim()) }
    onOpened: reasonInput.forceActiveFocus()

    Rectangle {
        visible: dialog.notice.length > 0
        width: parent ? parent.width : 0
        height: visible ? noticeText.implicitHeight + 20 : 0
        radius: 12
        color: AppTheme.warningNoticeFill
        border.width: 1
        border.color: AppTheme.warning
        Text {
            id: noticeText
            x: 12
            y: 10
            width: parent.width - 24
            text: dialog.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
    AppField {
        id: reasonField
        width: parent ? parent.width : 0
        label: KitTexts.reason
        required: true
        error: KitRules.reasonError(reasonInput.text)
        AppTextField {
            id: reasonInput
            objectName: "riskReasonInput"
            width: parent.width
            placeholderText: dialog.hint
            maximumLength: FieldLengths.reason
            hasError: reasonField.shownError.length > 0
            onAccepted: dialog.pressAction(dialog.actions[1])
        }
    }
}
