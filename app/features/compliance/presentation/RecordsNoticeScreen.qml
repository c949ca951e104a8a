import QtQuick
import Quorvel.Kit
import Quorvel.Compliance

// The records notice: the owner accepts it; anyone else waits for the owner.
DayGateCard {
    id: screen
    property alias owner: notice.owner
    readonly property RecordsNoticeModel noticeModel: notice

    icon: "shield"
    title: notice.title
    cardWidth: 560
    showsSupport: false

    RecordsNoticeModel { id: notice }

    Repeater {
        model: notice.paragraphs
        delegate: Text {
            required property string modelData
            width: parent ? parent.width : 0
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            lineHeight: 1.15
        }
    }
    Text {
        objectName: "noticeWaitingLine"
        width: parent.width
        visible: text.length > 0
        text: notice.waitingLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    SupportContact {
        width: parent.width
        visible: !notice.owner
    }
    AppActionBar {
        objectName: "noticeActions"
        width: parent.width
        size: AppActionBarModel.Finishing
        busy: notice.busy
        actions: notice.owner ? (notice.signOut ? [notice.signOut, acceptAction] : [acceptAction])
                              : (notice.signOut ? [notice.signOut] : [])
    }

    AppAction {
        id: acceptAction
        label: notice.texts.acceptNotice
        kind: AppAction.Main
        icon: "check"
        busy: notice.busy
        handler: notice.busy ? null : function() { notice.accept() }
    }
}
