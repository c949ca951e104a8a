import QtQuick
import Quorvel.Kit
import Quorvel.Legal

// "Terms · Privacy" under the sign-in and registration cards: opens "About & legal".
AppLink {
    objectName: "legalFooterLink"
    property AppRouter router: null
    label: LegalTexts.termsAndPrivacy
    handler: function() { router.pushPage("/legal") }
}
