import QtQuick
import Quorvel.Kit

// Shows one asynchronous fact: a spinner while it loads ("Still loading..." after 15 s), the
// failure with "Try Again", or the loaded view.
Item {
    id: root
    property AsyncFact fact: null
    property int source: AsyncDataSource.Cloud
    property string errorTitle: ""
    // Every view offers "Try Again" after a failure; its owner runs the retry.
    signal retry()
    property Component loaded: null
    property Component loading: null

    readonly property int view: model.view

    implicitWidth: shown.implicitWidth
    implicitHeight: shown.implicitHeight

    AsyncDataViewModel {
        id: model
        fact: root.fact
        source: root.source
    }

    Loader {
        id: shown
        anchors.fill: parent
        sourceComponent: {
            switch (model.view) {
            case AsyncDataViewModel.LoadedView: return root.loaded
            case AsyncDataViewModel.FailedView: return failedView
            case AsyncDataViewModel.StalledView: return stalledView
            default: return root.loading !== null ? root.loading : spinnerView
            }
        }
    }

    Component {
        id: spinnerView
        Item {
            implicitWidth: 48
            implicitHeight: 48
            AppSpinner { anchors.centerIn: parent; size: 28; stroke: 3 }
        }
    }
    Component {
        id: failedView
        ErrorRetry {
            title: root.errorTitle // qmllint disable unqualified
            message: model.failureMessage // qmllint disable unqualified
            onRetryPressed: root.retry() // qmllint disable unqualified
        }
    }
    Component {
        id: stalledView
        ErrorRetry {
            title: KitTexts.stillLoading
            message: model.stallText // qmllint disable unqualified
            onRetryPressed: { model.retryStalled(); root.retry() } // qmllint disable unqualified
        }
    }

    component ErrorRetry: Item {
        id: panel
        property string title
        property string message
        signal retryPressed()
        implicitWidth: Math.min(420, column.implicitWidth)
        implicitHeight: column.implicitHeight

        Column {
            id: column
            width: Math.min(420, panel.width)
            anchors.centerIn: parent
            spacing: 10
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: model.icon // qmllint disable unqualified
                size: 40
                color: AppTheme.muted
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: panel.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: panel.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            AppActionBar {
                width: parent.width
                alignment: Qt.AlignHCenter
                actions: [
                    AppAction {
                        label: KitTexts.tryAgain
                        kind: AppAction.Action
                        icon: "refresh"
                        handler: function() { panel.retryPressed() }
                    }
                ]
            }
        }
    }
}
