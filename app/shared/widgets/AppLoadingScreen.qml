import QtQuick
import Quorvel.Kit

// A whole page waiting: the loading panel centred on the page background.
Rectangle {
    property string message: ""
    color: AppTheme.pageBackground
    AppLoadingPanel { anchors.centerIn: parent; message: parent.message }
}
