import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// The theme's text input: white fill, muted hint, 16 px corners, a teal border while focused.
TextField {
    id: field
    property bool hasError: false
    // The kit's labelled field this input sits in: its shown error marks the input red too.
    property AppFieldBase ownerField: null
    readonly property bool showsError: hasError || (ownerField !== null && ownerField.shownError.length > 0)

    Component.onCompleted: {
        for (let at = parent; at !== null; at = at.parent) {
            if (at instanceof AppFieldBase) {
                ownerField = at as AppFieldBase
                return
            }
        }
    }

    implicitHeight: 48
    leftPadding: 14
    rightPadding: 14
    font.family: AppTheme.fontFamily
    font.pixelSize: 15
    color: AppTheme.ink
    placeholderTextColor: AppTheme.muted
    selectByMouse: true
    selectionColor: AppTheme.tintOf(AppTheme.teal)
    selectedTextColor: AppTheme.ink

    background: Rectangle {
        radius: AppTheme.inputRadius
        color: AppTheme.surface
        border.width: field.activeFocus ? 1.5 : 1
        border.color: field.showsError ? AppTheme.risky : (field.activeFocus ? AppTheme.teal : AppTheme.outline)
    }
}
