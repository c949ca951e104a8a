import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The Choices tab: the saved choices with where each is used, beside, above or instead of the
// selected one's detail. Every decision is MenuChoicesTabModel's.
Item {
    id: root
    required property MenuManagementModel page
    required property MenuChoicesTabModel tab

    AppAction {
        id: newChoiceAction
        label: root.tab.newChoiceText
        icon: "add"
        kind: AppAction.Action
        handler: function() { root.tab.newChoice() }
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
                                actions: [newChoiceAction]
                            }
                        }
                    }
                }
                list: Component {
                    ListView {
                        id: list
                        clip: true
                        spacing: 10
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.tab.rows
                        ScrollBar.vertical: AppScrollBar {}
                        header: Item {
                            width: list.width
                            height: list.count === 0 ? emptyText.implicitHeight + 10 : 0
                            Text {
                                id: emptyText
                                visible: list.count === 0
                                text: root.tab.texts.noChoices
                                font.family: AppTheme.fontFamily; font.pixelSize: 14
                                color: AppTheme.muted
                            }
                        }
                        delegate: MenuListRow {
                            required property var modelData
                            objectName: modelData.key
                            width: list.width
                            master: masterView
                            title: modelData.name
                            subtitle: modelData.subtitle
                            selected: modelData.selected
                            accent: "#11817B"
                            tap: function() { root.tab.select(modelData.id) }
                        }
                    }
                }
                detail: Component {
                    Loader {
                        sourceComponent: root.tab.shown ? choiceDetail : emptyDetail
                    }
                }
            }
        }
    }

    Component {
        id: emptyDetail
        MenuDetailEmpty { heading: root.tab.texts.emptyTitle; message: root.tab.emptyMessage }
    }
    Component {
        id: choiceDetail
        MenuChoiceDetail { tab: root.tab }
    }
}
