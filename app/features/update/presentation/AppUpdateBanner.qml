import QtQuick
import Quorvel.Kit
import Quorvel.Update

// The shell's update banner: an offered release, "Update" and "Not now". Takes no room while
// there is nothing to offer.
Item {
    id: root
    implicitHeight: model.shows ? banner.implicitHeight : 0
    height: implicitHeight
    visible: model.shows

    AppUpdateBannerModel {
        id: model
    }
    ShellBanner {
        id: banner
        objectName: "appUpdateBanner"
        width: root.width
        height: root.height
        colour: AppTheme.teal
        icon: "update"
        message: model.message
        actionLabel: model.actionLabel
        closable: true
        onActionPressed: model.update()
        onClosePressed: model.dismiss()
    }
}
