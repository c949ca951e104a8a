import QtQuick
import Quorvel

// The root view: the page for the person at the till, the toasts, and a tap anywhere outside a
// field that takes the keyboard away from it.
Item {
    id: root
    property AppWrapper wrapper: null

    RestaurantApp {
        id: app
        wrapper: root.wrapper
    }

    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    SignedOutScreen {
        anchors.fill: parent
        visible: app.page === RestaurantApp.SignedOut
    }

    AppLoadingScreen {
        objectName: "loadingRestaurantScreen"
        anchors.fill: parent
        visible: app.page === RestaurantApp.LoadingRestaurant
        message: "Loading your restaurant..."
    }

    AppToastLayer {}
}
