import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The Categories tab: the categories in the owner's order, reordered by their handles, beside,
// above or instead of the selected one's detail. Every decision is MenuCategoriesTabModel's.
Item {
    id: root
    required property MenuManagementModel page
    required property MenuCategoriesTabModel tab

    AppAction {
        id: newCategoryAction
        label: root.tab.newCategoryText
        icon: "add"
        kind: AppAction.Action
        handler: function() { root.tab.newCategory() }
    }

    AsyncDataView {
        anchors.fill: parent
        fact: root.tab.listsFact
        source: AsyncDataSource.Cloud
        errorTitle: root.tab.failedTitle
        onRetry: root.tab.retry()
        loaded: Component {
            MenuMasterDetail {
                id: masterView
                width: root.width // qmllint disable unqualified
                height: root.height // qmllint disable unqualified
                title: root.tab.title // qmllint disable unqualified
                selection: root.tab.selectedId // qmllint disable unqualified
                headerAction: Component {
                    MenuEditGate {
                        trainingNote: null
                        controls: Component {
                            AppActionBar {
                                size: AppActionBarModel.Compact
                                alignment: Qt.AlignRight
                                actions: [newCategoryAction] // qmllint disable unqualified
                            }
                        }
                    }
                }
                list: Component {
                    MenuCategoryList { master: masterView; tab: root.tab } // qmllint disable unqualified
                }
                detail: Component {
                    Loader {
                        sourceComponent: root.tab.detail === MenuCategoriesTabModel.CategoryDetail ? categoryDetail // qmllint disable unqualified
                                       : root.tab.detail === MenuCategoriesTabModel.UncategorizedDetail ? uncategorizedDetail
                                       : emptyDetail
                    }
                }
            }
        }
    }

    Component {
        id: emptyDetail
        MenuDetailEmpty { heading: root.tab.emptyTitle; message: root.tab.emptyMessage } // qmllint disable unqualified
    }
    Component {
        id: categoryDetail
        MenuCategoryDetail { tab: root.tab } // qmllint disable unqualified
    }
    Component {
        id: uncategorizedDetail
        MenuUncategorizedDetail { tab: root.tab } // qmllint disable unqualified
    }
}
