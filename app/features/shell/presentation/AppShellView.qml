import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Auth
import Quorvel.Compliance
import Quorvel.Shifts
import Quorvel.Update
import Quorvel

// The frame of every working screen: a full-screen gate, or the workspace with its sidebar (a
// drawer on a narrow window), header, banners and the body that the shell model chooses.
Item {
    id: root
    property alias shell: model
    property alias router: model.router
    // The route's page; the shell puts it in the body when nothing else takes its place.
    property Component page: null
    readonly property bool narrow: model.narrowAt(width)
    readonly property real uiScale: AppTheme.uiScale(Window.width, Window.height)
    signal signOutNeeded()
    signal restartNeeded()

    AppShellModel {
        id: model
        view: root
        workspaceWidth: root.width
        onDrawerCloseNeeded: drawer.close()
        onSignOutNeeded: root.signOutNeeded()
        onRestartNeeded: root.restartNeeded()
    }

    // Gates.
    Loader {
        objectName: "shellGateLoading"
        anchors.fill: parent
        active: model.gate === AppShellModel.LoadingRestaurantGate || model.gate === AppShellModel.TillCheckFailedGate
                || model.gate === AppShellModel.TillWaitingGate || model.gate === AppShellModel.StoreHoursLoadingGate
        sourceComponent: WorkspaceLoadingView {
            objectName: "workspaceLoadingView"
            message: model.loadingMessage // qmllint disable unqualified
            problem: model.loadingProblem // qmllint disable unqualified
            errorText: model.loadingErrorText // qmllint disable unqualified
            problemTitle: model.loadingProblemTitle // qmllint disable unqualified
            stallMessage: model.loadingStallMessage // qmllint disable unqualified
            ownerRetries: !model.loadingOwnRetry // qmllint disable unqualified
            onRetryRequested: model.retryLoading() // qmllint disable unqualified
        }
    }
    Loader {
        objectName: "otherRestaurantGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.OtherRestaurantGate
        sourceComponent: OtherRestaurantDeviceScreen {}
    }
    Loader {
        objectName: "setStoreHoursGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.SetStoreHoursGate
        sourceComponent: SetStoreHoursScreen {}
    }
    Loader {
        objectName: "storeHoursRequiredGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.StoreHoursRequiredGate
        sourceComponent: StoreHoursRequiredScreen {}
    }
    Loader {
        objectName: "forcedUpdateGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.ForcedUpdateGate
        sourceComponent: ForcedUpdateScreen {
            router: model.router // qmllint disable unqualified
        }
    }
    Loader {
        objectName: "standingGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.StandingGate
        sourceComponent: AccountStandingScreen {
            standing: model.standing // qmllint disable unqualified
            email: model.standingEmail // qmllint disable unqualified
        }
    }
    Loader {
        objectName: "termsGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.TermsGate
        sourceComponent: TermsUpdateScreen {
            router: model.router // qmllint disable unqualified
        }
    }
    Loader {
        objectName: "recordsNoticeGate"
        anchors.fill: parent
        active: model.gate === AppShellModel.RecordsNoticeGate
        sourceComponent: RecordsNoticeScreen {
            owner: model.viewerIsOwner // qmllint disable unqualified
        }
    }

    // Workspace.
    Item {
        id: workspace
        objectName: "workspace"
        anchors.fill: parent
        visible: model.gate === AppShellModel.Workspace

        AppSidebar {
            id: sidebar
            objectName: "sidebar"
            visible: !root.narrow
            width: visible ? model.sidebarWidth(model.collapsed, root.uiScale) : 0
            height: parent.height
            shell: model
            collapsed: model.collapsed
            uiScale: root.uiScale
        }

        Column {
            id: column
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            ShellHeader {
                id: header
                width: column.width
                shell: model
                narrow: root.narrow
                onMenuPressed: root.narrow ? drawer.open() : model.toggleCollapsed()
                onBellPressed: model.openAlerts(root)
            }
            Column {
                id: banners
                objectName: "banners"
                width: column.width
                // The update banner sits between the training banner and the device's health.
                Repeater {
                    model: root.shell.banners
                    delegate: ShellBanner {
                        id: upperBanner
                        required property string bannerId
                        required property bool belowUpdate
                        required colour
                        required icon
                        required message
                        required actionLabel
                        required actionEnabled
                        visible: !belowUpdate
                        width: banners.width // qmllint disable unqualified
                        onActionPressed: root.shell.bannerAction(upperBanner.bannerId) // qmllint disable unqualified
                    }
                }
                AppUpdateBanner {
                    objectName: "appUpdateBannerHost"
                    width: banners.width
                }
                Repeater {
                    model: root.shell.banners
                    delegate: ShellBanner {
                        id: lowerBanner
                        required property string bannerId
                        required property bool belowUpdate
                        required colour
                        required icon
                        required message
                        required actionLabel
                        required actionEnabled
                        visible: belowUpdate
                        width: banners.width // qmllint disable unqualified
                        onActionPressed: root.shell.bannerAction(lowerBanner.bannerId) // qmllint disable unqualified
                    }
                }
            }
            PullToRefreshArea {
                id: body
                objectName: "shellBody"
                width: column.width
                height: column.height - header.height - banners.height
                clip: true
                onRefreshRequested: model.refresh()

                Loader {
                    objectName: "routePage"
                    anchors.fill: parent
                    active: model.body === AppShellModel.PageBody && root.page !== null
                    sourceComponent: root.page
                }
                Loader {
                    objectName: "cashInBody"
                    anchors.fill: parent
                    active: model.body === AppShellModel.CashInBody
                    sourceComponent: CashInScreen {}
                }
                Loader {
                    objectName: "recordsUnavailableBody"
                    anchors.fill: parent
                    active: model.body === AppShellModel.RecordsUnavailableBody
                    sourceComponent: RecordsUnavailableScreen {
                        error: model.salesError // qmllint disable unqualified
                        onRetryRequested: model.retrySalesRecords() // qmllint disable unqualified
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: model.body === AppShellModel.OpeningSalesRecordsBody
                    sourceComponent: WorkspaceLoadingView {
                        message: model.loadingMessage // qmllint disable unqualified
                        stallMessage: model.loadingStallMessage // qmllint disable unqualified
                        ownerRetries: true
                        onRetryRequested: model.retrySalesRecords() // qmllint disable unqualified
                    }
                }
                PullRefreshIndicator {
                    objectName: "pullRefreshIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: (model.refreshing ? body.triggerDistance : body.pullDistance) - height
                    pull: body.pullDistance
                    trigger: body.triggerDistance
                    armed: body.armed
                    refreshing: model.refreshing
                }
            }
        }

        Drawer {
            id: drawer
            objectName: "drawer"
            width: 250 * root.uiScale
            height: root.height
            interactive: root.narrow
            T.Overlay.modal: ModalDim {}
            AppSidebar {
                anchors.fill: parent
                shell: model
                collapsed: false
                uiScale: root.uiScale
                onNavigated: drawer.close()
            }
        }
    }
}
