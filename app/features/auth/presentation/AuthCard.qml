import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// The white card with curved corners that holds a sign-in page's form.
Rectangle {
    id: card
    default property alias content: column.data
    implicitHeight: column.implicitHeight + 48
    radius: 24
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 16
    }
}
