import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The delete question's "Move dishes to": the other categories, none chosen at first; the
// question's confirm stays refused until one is.
AppField {
    id: field
    required property MenuCategoriesTabModel tab

    objectName: "move-dishes-to"
    width: parent ? parent.width : 300
    label: MenuTexts.moveDishesTo
    required: true
    error: tab.deleteTarget.length > 0 ? "" : MenuTexts.chooseMoveTarget
    AppComboBox {
        width: parent.width
        model: field.tab.moveTargets
        textRole: "name"
        valueRole: "id"
        currentIndex: field.tab.deleteTargetIndex
        displayText: currentIndex < 0 ? KitTexts.choose : currentText
        onActivated: field.tab.chooseDeleteTarget(currentValue)
    }
}
