import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Legal

// One legal document: a spinner while it reads, "This document couldn't be opened." with
// "Try Again" when it failed, else the version banner and the document in a white card.
Rectangle {
    id: screen
    property AppRouter router: null
    property string slug: ""

    color: AppTheme.pageBackground

    LegalDocumentModel {
        id: document
        slug: screen.slug
    }

    LegalPageHeader {
        id: header
        width: parent.width
        title: document.title
        onBack: screen.router.back()
    }

    AppSpinner {
        anchors.centerIn: parent
        visible: document.loading
        size: 32
    }

    Column {
        objectName: "legalDocumentFailed"
        anchors.centerIn: parent
        width: Math.min(420, screen.width - 32)
        visible: document.failed
        spacing: 16
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: document.failureText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
        }
        AppActionBar {
            width: parent.width
            alignment: Qt.AlignHCenter
            actions: [
                AppAction {
                    label: document.tryAgainLabel
                    icon: "refresh"
                    handler: function() { document.tryAgain() }
                }
            ]
        }
    }

    AppScrollArea {
        objectName: "legalDocument"
        visible: !document.loading && !document.failed
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: card.height + 48

        Rectangle {
            id: card
            y: 24
            width: Math.min(760 + 48, screen.width - 32)
            height: content.implicitHeight + 48
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 16
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline

            Column {
                id: content
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 16

                Rectangle {
                    objectName: "versionBanner"
                    width: parent.width
                    height: Math.max(24, bannerText.implicitHeight + 24)
                    radius: 10
                    color: "#FFF8DC"
                    TextEdit {
                        id: bannerText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        readOnly: true
                        selectByMouse: true
                        text: document.banner
                        textFormat: TextEdit.RichText
                        wrapMode: TextEdit.Wrap
                        color: "#111827"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
                LegalMarkdownView {
                    width: parent.width
                    blocks: document.blocks
                }
            }
        }
    }
}
