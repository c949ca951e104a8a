import QtQuick
import Quorvel.Kit
import Quorvel.Legal
import Quorvel.Orders
import Quorvel

// The sales records opened from the legal pages: the order history, read-only, under a header
// that goes back.
Rectangle {
    id: page
    required property RestaurantApp app
    color: AppTheme.pageBackground

    LegalPageHeader {
        id: recordsHeader
        width: parent.width
        title: page.app.pageTitle
        onBack: page.app.router.back()
    }
    OrderHistoryScreen {
        objectName: "salesRecordsScreen"
        anchors.top: recordsHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readOnly: true
    }
}
