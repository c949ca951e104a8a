import QtQuick
import QtQuick.Controls.Basic
import Quorvel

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
        retry: function() { root.tab.retry() }
        loaded: Component {
            MenuMasterDetail {
                id: masterView
                width: root.width
                height: root.height
                title: root.tab.title
                selection: root.tab.selectedId
                headerAction: Component {
                    MenuEditGate {
                        trainingNote: null
                        controls: Component {
                            AppActionBar {
                                size: AppActionBarModel.Compact
                                alignment: Qt.AlignRight
                                actions: [newCategoryAction]
                            }
                        }
                    }
                }
                list: Component {
                    MenuCategoryList { master: masterView; tab: root.tab }
                }
                detail: Component {
                    Loader {
                        sourceComponent: root.tab.detail === MenuCategoriesTabModel.CategoryDetail ? categoryDetail
                                       : root.tab.detail === MenuCategoriesTabModel.UncategorizedDetail ? uncategorizedDetail
                                       : emptyDetail
                    }
                }
            }
        }
    }

    Component {
        id: emptyDetail
        MenuDetailEmpty { heading: root.tab.emptyTitle; message: root.tab.emptyMessage }
    }
    Component {
        id: categoryDetail
        MenuCategoryDetail { tab: root.tab }
    }
    Component {
        id: uncategorizedDetail
        MenuUncategorizedDetail { tab: root.tab }
    }
}
