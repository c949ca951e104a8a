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

        Loader {
            objectName: "loginPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.SignedOut
            sourceComponent: LoginScreen {
                objectName: "loginScreen"
                router: app.router
            }
        }

        Loader {
            objectName: "registerPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Register
            sourceComponent: RegisterScreen {
                objectName: "registerScreen"
                router: app.router
            }
        }

        Loader {
            anchors.fill: parent
            active: app.page === RestaurantApp.LoadingRestaurant
            sourceComponent: WelcomeScreen {
                objectName: "welcomeScreen"
                router: app.router
            }
        }

        Loader {
            objectName: "joinPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Join
            sourceComponent: JoinWithInviteScreen {
                objectName: "joinScreen"
                router: app.router
            }
        }

        UnavailablePage {
            objectName: "routePlaceholder"
            anchors.fill: parent
            visible: app.page === RestaurantApp.Unknown
            headline: "Page not found"
            message: "This page doesn't exist."
        }

        Loader {
            objectName: "recordsPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Records
            sourceComponent: Rectangle {
                color: AppTheme.pageBackground
                LegalPageHeader {
                    id: recordsHeader
                    width: parent.width
                    title: app.pageTitle
                    onBack: app.router.back()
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
        }

        Loader {
            objectName: "legalPage"
            anchors.fill: parent
            active: app.page === RestaurantApp.Legal
            sourceComponent: app.legalSlug.length > 0 ? legalDocumentPage : legalListPage
        }

        Loader {
            anchors.fill: parent
            active: app.page === RestaurantApp.Shell
            sourceComponent: AppShellView {
                objectName: "appShell"
                router: app.router
                page: {
                    switch (app.shellPage) {
                    case RestaurantApp.DashboardPage: return dashboardPage
                    case RestaurantApp.PrintQueuePage: return printQueuePage
                    case RestaurantApp.TakeoutPage: return takeoutPage
                    case RestaurantApp.OrderPage: return orderPage
                    case RestaurantApp.PaymentPage: return paymentPage
                    case RestaurantApp.CashOutPage: return cashOutPage
                    case RestaurantApp.EndOfDayPage: return endOfDayPage
                    case RestaurantApp.HistoryPage: return historyPage
                    case RestaurantApp.SettingsPage: return settingsPage
                    case RestaurantApp.TablesPage: return tablesPage
                    case RestaurantApp.ReceiptLayoutPage: return receiptLayoutPage
                    case RestaurantApp.MenuManagementPage: return menuManagementPage
                    default: return null
                    }
                }
                onSignOutNeeded: app.signOut()
                onRestartNeeded: app.restart()
            }
        }
    }

    Component {
        id: legalListPage
        LegalScreen { router: app.router }
    }
    Component {
        id: legalDocumentPage
        LegalDocumentScreen {
            router: app.router
            slug: app.legalSlug
        }
    }
    Component {
        id: dashboardPage
        DashboardScreen { objectName: "dashboardScreen" }
    }
    Component {
        id: printQueuePage
        PrintQueueScreen { objectName: "printQueueScreen" }
    }
    Component {
        id: takeoutPage
        TakeoutScreen { objectName: "takeoutScreen" }
    }
    Component {
        id: orderPage
        OrderingScreen { objectName: "orderingScreen" }
    }
    Component {
        id: paymentPage
        PaymentScreen { objectName: "paymentScreen" }
    }
    Component {
        id: cashOutPage
        CashOutScreen { objectName: "cashOutScreen"; router: app.router }
    }
    Component {
        id: tablesPage
        TablesScreen {
            objectName: "tablesScreen"
            tableId: app.tableId
            autoStartPayment: app.autoStartPayment
        }
    }
    Component {
        id: historyPage
        OrderHistoryScreen { objectName: "historyScreen" }
    }
    Component {
        id: endOfDayPage
        EndOfDayScreen { objectName: "endOfDayScreen"; router: app.router }
    }
    Component {
        id: receiptLayoutPage
        ReceiptLayoutScreen { objectName: "receiptLayoutScreen"; router: app.router }
    }

    Component {
        id: menuManagementPage
        MenuManagementScreen {
            objectName: "menuManagementScreen"
            onImportMenuAsked: page => app.startMenuImport(page)
        }
    }

    Component {
        id: settingsPage
        SettingsScreen { objectName: "settingsScreen"; router: app.router }
    }

    AppToastLayer {}
}
