import QtQuick
import Quorvel.Kit
import Quorvel

// The root view: the router's page for the person at the till under the offline strip, the
// toasts, and a tap anywhere outside a field that takes the keyboard away from it.
Item {
    id: root
    property AppWrapper wrapper: null

    RestaurantApp {
        id: app
        wrapper: root.wrapper
        view: root
    }

    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    // Once the window has drawn its first frame with this view, the pages' files compile on the
    // type loader's thread, so that the first visit to each is as quick as the ones after it.
    property bool pagesCompiling: false
    Connections {
        target: root.Window.window
        enabled: !root.pagesCompiling
        function onFrameSwapped() {
            root.pagesCompiling = true
            Qt.callLater(root.compilePages) // qmllint disable type
        }
    }
    function compilePages() {
        for (const file of ["ShellRouteView.qml", "Auth/WelcomeScreen.qml", "Auth/LoginScreen.qml", "Auth/RegisterScreen.qml",
                            "Auth/JoinWithInviteScreen.qml", "SalesRecordsPage.qml", "Legal/LegalScreen.qml",
                            "Legal/LegalDocumentScreen.qml"])
            Qt.createComponent(file, Component.Asynchronous, root)
    }

    NoInternetBannerHost {
        anchors.fill: parent
        offline: app.offline

        // Each page's Loader makes its screen from the screen's file, by name, when the page
        // shows. Naming the screens' types here would load every screen of the till, and
        // everything they use, before the window's first frame. A feature's file is in its
        // module's folder beside this one: Auth/LoginScreen.qml is Quorvel.Auth's LoginScreen.
        Loader {
            objectName: "loginPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.SignedOut
            Component.onCompleted: setSource("Auth/LoginScreen.qml", {objectName: "loginScreen", router: app.router})
        }

        Loader {
            objectName: "registerPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Register
            Component.onCompleted: setSource("Auth/RegisterScreen.qml", {objectName: "registerScreen", router: app.router})
        }

        Loader {
            anchors.fill: parent
            active: app.page === RestaurantApp.LoadingRestaurant
            Component.onCompleted: setSource("Auth/WelcomeScreen.qml", {objectName: "welcomeScreen", router: app.router})
        }

        Loader {
            objectName: "joinPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Join
            Component.onCompleted: setSource("Auth/JoinWithInviteScreen.qml", {objectName: "joinScreen", router: app.router})
        }

        UnavailablePage {
            objectName: "routePlaceholder"
            anchors.fill: parent
            visible: app.page === RestaurantApp.Unknown
            headline: RootTexts.pageNotFound
            message: RootTexts.pageDoesNotExist
        }

        Loader {
            objectName: "recordsPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Records
            Component.onCompleted: setSource("SalesRecordsPage.qml", {app: app})
        }

        Loader {
            objectName: "legalPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Legal
            // The list or one document; another slug on the document page only moves the page.
            readonly property bool showsDocument: app.legalSlug.length > 0
            onShowsDocumentChanged: choose()
            Component.onCompleted: choose()
            function choose() {
                if (showsDocument)
                    setSource("Legal/LegalDocumentScreen.qml", {router: app.router, slug: Qt.binding(() => app.legalSlug)})
                else
                    setSource("Legal/LegalScreen.qml", {router: app.router})
            }
        }

        Loader {
            anchors.fill: parent
            active: app.page === RestaurantApp.Shell
            Component.onCompleted: setSource("ShellRouteView.qml", {app: app})
        }
    }

    AppToastLayer {}
}
