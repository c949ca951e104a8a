import QtQuick
import Quorvel.Kit
import Quorvel.Auth

// "/welcome": a greeting while the restaurant loads, then the dashboard.
Rectangle {
    id: screen
    property alias router: welcome.router

    color: AppTheme.pageBackground

    WelcomeModel {
        id: welcome
        view: screen
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: Math.min(480, screen.width - 32)
        spacing: 16
        opacity: 0
        scale: 0.92
        transform: Translate { id: slide; y: content.height * 0.08 }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 112
            height: 112
            radius: 28
            color: AppTheme.teal
            Text {
                anchors.centerIn: parent
                text: welcome.texts.brandInitial
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 64
                font.weight: Font.Bold
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: welcome.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 30
            font.weight: Font.Black
        }
        Text {
            objectName: "welcomeLoadingLine"
            visible: welcome.problem === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: welcome.loadingLine
            textFormat: Text.PlainText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
        }
        WorkspaceLoadingView {
            width: parent.width
            height: 280
            problem: welcome.problem
            errorText: welcome.errorText
        }

        ParallelAnimation {
            running: true
            NumberAnimation { target: content; property: "opacity"; to: 1; duration: 850; easing.type: Easing.OutCubic }
            NumberAnimation { target: content; property: "scale"; to: 1; duration: 850; easing.type: Easing.OutBack }
            NumberAnimation { target: slide; property: "y"; to: 0; duration: 850; easing.type: Easing.OutCubic }
        }
    }
}
