import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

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
                                actions: [newChoiceAction] // qmllint disable unqualified
                            }
                        }
                    }
                }
                list: Component {
                    ListView {
                        id: list
                        clip: true
                        // Rows for what is in view alone, none hidden ahead.
                        cacheBuffer: 0
                        spacing: 10
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.tab.rows // qmllint disable unqualified
                        ScrollBar.vertical: AppScrollBar {}
                        header: Item {
                            width: list.width // qmllint disable unqualified
                            height: list.count === 0 ? emptyText.implicitHeight + 10 : 0 // qmllint disable unqualified
                            Text {
                                id: emptyText
                                visible: list.count === 0 // qmllint disable unqualified
                                text: MenuTexts.noChoicesYet
                                font.family: AppTheme.fontFamily; font.pixelSize: 14
                                color: AppTheme.muted
                            }
                        }
                        delegate: MenuListRow {
                            id: choiceRow
                            required property string key
                            required property string choiceId
                            required property string name
                            required subtitle
                            required selected
                            objectName: key
                            width: list.width // qmllint disable unqualified
                            master: masterView // qmllint disable unqualified
                            title: name
                            accent: "#11817B"
                            onTapped: root.tab.select(choiceRow.choiceId) // qmllint disable unqualified
                        }
                    }
                }
                detail: Component {
                    Loader {
                        sourceComponent: root.tab.shown ? choiceDetail : emptyDetail // qmllint disable unqualified
                    }
                }
            }
        }
    }

    Component {
        id: emptyDetail
        MenuDetailEmpty { heading: MenuTexts.choiceTitle; message: root.tab.emptyMessage } // qmllint disable unqualified
    }
    Component {
        id: choiceDetail
        MenuChoiceDetail { tab: root.tab } // qmllint disable unqualified
    }
}
