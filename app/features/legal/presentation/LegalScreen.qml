import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Legal

// "About & legal": the documents, the licences, the app's version and the trading details.
Rectangle {
    id: screen
    property alias router: legal.router

    color: AppTheme.pageBackground

    LegalListModel {
        id: legal
        view: screen
    }

    LegalPageHeader {
        id: header
        width: parent.width
        title: legal.licencesShown ? legal.licencesTitle : legal.title
        onBack: legal.licencesShown ? legal.closeLicences() : legal.router.back()
    }

    AppScrollArea {
        objectName: "legalList"
        visible: !legal.licencesShown
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: cards.height + 48

        Column {
            id: cards
            y: 24
            width: Math.min(560, screen.width - 32)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24

            Repeater {
                model: legal.entries
                delegate: LegalEntryCard {
                    id: entryCard
                    required icon
                    required title
                    required subtitle
                    required property string route
                    width: cards.width // qmllint disable unqualified
                    onTapped: legal.open(entryCard.route) // qmllint disable unqualified
                }
            }
            LegalEntryCard {
                objectName: "licencesEntry"
                width: cards.width
                icon: "code"
                title: legal.licencesTitle
                subtitle: legal.licencesSubtitle
                onTapped: legal.openLicences()
            }
            LegalEntryCard {
                width: cards.width
                icon: "update"
                title: LegalTexts.appSection
                subtitle: legal.appLine
                tappable: false
            }
            LegalEntryCard {
                width: cards.width
                icon: "storefront"
                title: LegalTexts.tradingDetails
                subtitle: legal.tradingDetails
                tappable: false
            }
        }
    }

    LicencesPage {
        visible: legal.licencesShown
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        version: legal.licencesVersion
        notice: legal.legalNotice
        licences: legal.licences
    }
}
