import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// The theme's picker, drawn as a field: white fill, the outline border and 16 px corners like
// AppTextField, an optional icon at its start and a chevron at its end; its list is a white
// rounded card with one entry a line, cut with an ellipsis.
ComboBox {
    id: picker
    property string iconName: ""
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
    leftPadding: iconName.length > 0 ? 44 : 14
    rightPadding: 40
    font.family: AppTheme.fontFamily
    font.pixelSize: 15

    contentItem: Text {
        readonly property bool elideAllowed: true
        text: picker.displayText
        textFormat: Text.PlainText
        font: picker.font
        color: picker.enabled ? AppTheme.ink : AppTheme.muted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    indicator: AppIcon {
        x: picker.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        name: "expand_more"
        size: 22
        color: picker.enabled ? AppTheme.ink : AppTheme.muted
    }
    background: Rectangle {
        radius: AppTheme.inputRadius
        color: picker.enabled ? AppTheme.surface : AppTheme.lightPanel
        border.width: picker.activeFocus || picker.popup.visible ? 1.5 : 1
        border.color: picker.showsError ? AppTheme.risky
                                      : (picker.activeFocus || picker.popup.visible ? AppTheme.teal : AppTheme.outline)
        AppIcon {
            visible: picker.iconName.length > 0
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: picker.iconName
            size: 20
            color: AppTheme.muted
        }
    }
    delegate: ItemDelegate {
        id: entry
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 44
        highlighted: picker.highlightedIndex === entry.index // qmllint disable unqualified
        contentItem: Text {
            readonly property bool elideAllowed: true
            text: picker.textAt(entry.index) // qmllint disable unqualified
            textFormat: Text.PlainText
            font: picker.font // qmllint disable unqualified
            color: AppTheme.ink
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        background: Rectangle {
            radius: 10
            color: entry.highlighted || entry.hovered ? AppTheme.tintOf(AppTheme.teal) : "transparent"
        }
    }
    popup: Popup {
        y: picker.height + 4
        width: picker.width
        implicitHeight: Math.min(contentItem.implicitHeight + 12, 320)
        padding: 6
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: picker.popup.visible ? picker.delegateModel : null
            currentIndex: picker.highlightedIndex
            ScrollBar.vertical: ScrollBar {}
        }
        background: Rectangle {
            radius: AppTheme.inputRadius
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
        }
    }
}
