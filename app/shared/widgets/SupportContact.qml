import QtQuick
import Quorvel.Kit

// "Need help? Email <address>", selectable; tapping the address opens a mail link.
TextEdit {
    id: contact
    property bool centred: false

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    horizontalAlignment: centred ? TextEdit.AlignHCenter : TextEdit.AlignLeft
    color: AppTheme.muted
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
    text: KitTexts.supportLine(AppTheme.teal)
    onLinkActivated: KitRules.openSupportMail(contact)

    HoverHandler {
        cursorShape: contact.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
