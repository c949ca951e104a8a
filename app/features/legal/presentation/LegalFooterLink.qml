import QtQuick
import Quorvel

// "Terms · Privacy" under the sign-in and registration cards: opens "About & legal".
AppLink {
    objectName: "legalFooterLink"
    property AppRouter router: null
    label: "Terms \u00B7 Privacy"
    handler: function() { router.pushPage("/legal") }
}
