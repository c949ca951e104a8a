import QtQuick
import Quorvel.Menu

// Editing controls shown only to those who may edit the menu; a member who may edit but is in
// training mode sees the training note (or `trainingNote`, which may be null) instead.
Item {
    id: gate
    property Component controls: null
    property Component trainingNote: lockedNote
    // The training note is never wider than this (negative: no limit).
    property real noteMaxWidth: -1
    readonly property int shows: gateModel.shows

    implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

    MenuEditGateModel { id: gateModel }
    Loader {
        id: loader
        width: gate.width
        height: gate.height
        sourceComponent: gate.shows === 1 ? gate.controls : gate.shows === 2 ? gate.trainingNote : null
    }
    Component {
        id: lockedNote
        MenuLockedInTrainingNote { maxWidth: gate.noteMaxWidth } // qmllint disable unqualified
    }
}
