import QtQuick
import Quorvel.Compliance
import Quorvel.Dashboard
import Quorvel.Menu
import Quorvel.Orders
import Quorvel.Payments
import Quorvel.PrintQueue
import Quorvel.Settings
import Quorvel.TableService
import Quorvel.Takeout
import Quorvel

// The working pages: the shell, with the route's page in its body. A file of its own, so that
// the shell and its pages load when a till first enters them, not before the first frame.
AppShellView {
    id: shell
    required property RestaurantApp app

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
        OrderingScreen {
            objectName: "orderingScreen"
            // Takeout's module is above the ordering screen's: this page hands its dialog in.
            takeoutDialog: Qt.resolvedUrl("Takeout/TakeoutDetailsDialog.qml")
        }
    }
    Component {
        id: paymentPage
        PaymentScreen { objectName: "paymentScreen" }
    }
    Component {
        id: cashOutPage
        CashOutScreen { objectName: "cashOutScreen"; router: shell.app.router } // qmllint disable unqualified
    }
    Component {
        id: tablesPage
        TablesScreen {
            objectName: "tablesScreen"
            tableId: shell.app.tableId // qmllint disable unqualified
            autoStartPayment: shell.app.autoStartPayment // qmllint disable unqualified
        }
    }
    Component {
        id: historyPage
        OrderHistoryScreen { objectName: "historyScreen" }
    }
    Component {
        id: endOfDayPage
        EndOfDayScreen { objectName: "endOfDayScreen"; router: shell.app.router } // qmllint disable unqualified
    }
    Component {
        id: receiptLayoutPage
        ReceiptLayoutScreen { objectName: "receiptLayoutScreen"; router: shell.app.router } // qmllint disable unqualified
    }
    Component {
        id: menuManagementPage
        MenuManagementScreen {
            objectName: "menuManagementScreen"
            onImportMenuAsked: page => shell.app.startMenuImport(page)
        }
    }
    Component {
        id: settingsPage
        SettingsScreen {
            objectName: "settingsScreen"
            router: shell.app.router // qmllint disable unqualified
            printQueuePanel: PrintQueuePanel {}
        }
    }
}
