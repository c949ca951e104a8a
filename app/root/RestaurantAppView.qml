import QtQuick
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

    NoInternetBannerHost {
        anchors.fill: parent
        offline: app.offline

        SignedOutScreen {
            anchors.fill: parent
            visible: app.page === RestaurantApp.SignedOut
        }

        Loader {
            anchors.fill: parent
            active: app.page === RestaurantApp.LoadingRestaurant
            sourceComponent: WorkspaceLoadingView {
                objectName: "loadingRestaurantScreen"
                problem: app.welcomeProblem
                errorText: app.welcomeErrorText
            }
        }

        UnavailablePage {
            objectName: "routePlaceholder"
            anchors.fill: parent
            visible: app.page === RestaurantApp.Register || app.page === RestaurantApp.Join
                     || app.page === RestaurantApp.Records || app.page === RestaurantApp.Legal
                     || app.page === RestaurantApp.Unknown
            headline: app.page === RestaurantApp.Unknown ? "Page not found" : ""
            message: app.page === RestaurantApp.Unknown ? "This page doesn't exist." : app.pageTitle + " isn't available on this till yet."
        }

        Loader {
            anchors.fill: parent
            active: app.page === RestaurantApp.Shell
            sourceComponent: AppShellView {
                objectName: "appShell"
                router: app.router
                page: app.shellPage === RestaurantApp.DashboardPage ? dashboardPage
                      : app.shellPage === RestaurantApp.CashOutPage ? cashOutPage
                      : app.shellPage === RestaurantApp.EndOfDayPage ? endOfDayPage : null
                onSignOutNeeded: app.signOut()
                onRestartNeeded: app.restart()
            }
        }
    }

    Component {
        id: dashboardPage
        DashboardScreen { objectName: "dashboardScreen" }
    }
    Component {
        id: cashOutPage
        CashOutScreen { objectName: "cashOutScreen"; router: app.router }
    }
    Component {
        id: endOfDayPage
        EndOfDayScreen { objectName: "endOfDayScreen"; router: app.router }
    }

    AppToastLayer {}
}
