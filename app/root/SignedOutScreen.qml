import QtQuick
import Quorvel

// Where a signed-out person lands: the brand header of the sign-in page. The sign-in form itself
// comes with the accounts screens; until then the page says so.
Rectangle {
    id: screen
    color: AppTheme.pageBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(380, screen.width - 64)
        spacing: 12

        AppPanelIcon {
            width: 112
            height: 112
            radius: 28
        }
        Text {
            text: "Quorvel"
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 34
            font.weight: Font.Black
        }
        Text {
            width: parent.width
            text: "Sign in to your restaurant"
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "signInUnavailableText"
            width: parent.width
            topPadding: 12
            text: "Signing in isn't available on this till yet."
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }
}
