import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.MenuImport

// Everything above the list's rows: the summary, the reading's warnings, the price changes and
// the categories. The shared choices and the dishes are the list's rows.
Column {
    id: header
    property MenuImportReviewModel review: null
    spacing: 14
    bottomPadding: 8
    // Worked out once for the pills and every chip: a call from a binding costs each item that
    // makes it, and a menu brings dozens of categories.
    readonly property color tint: AppTheme.tintOf(AppTheme.teal)

    component SectionTitle: Text {
        width: header.width // qmllint disable unqualified
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
        color: AppTheme.ink
    }
    component Pill: Rectangle {
        property string label: ""
        radius: 14
        height: 28
        width: pillText.implicitWidth + 24
        color: header.tint // qmllint disable unqualified
        Text {
            id: pillText
            anchors.centerIn: parent
            text: parent.label
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: AppTheme.ink
        }
    }

    component CategoryChip: Rectangle {
        id: chip
        required property string name
        required property bool included
        radius: 14
        height: 30
        width: chipLabel.implicitWidth + 24
        color: chip.included ? header.tint : AppTheme.surface // qmllint disable unqualified
        border.width: 1
        border.color: chip.included ? AppTheme.teal : AppTheme.outline
        Text {
            id: chipLabel
            anchors.centerIn: parent
            text: chip.name
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.ink
        }
    }

    Flow {
        width: header.width
        spacing: 8
        Pill { label: header.review ? header.review.summaryItems : "" }
        Pill { label: header.review ? header.review.summaryChoices : "" }
        Pill { label: header.review ? header.review.summaryCategories : "" }
    }

    Column {
        width: header.width
        spacing: 6
        visible: header.review && header.review.warnings.length > 0
        SectionTitle { text: MenuImportTexts.warnings }
        Repeater {
            model: header.review ? header.review.warnings : []
            delegate: Row {
                id: warningLine
                required property string modelData
                width: header.width // qmllint disable unqualified
                spacing: 8
                AppIcon { name: "info"; size: 16; color: AppTheme.muted }
                Text {
                    width: parent.width - 24
                    text: warningLine.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.ink
                }
            }
        }
    }

    Column {
        width: header.width
        spacing: 6
        visible: header.review !== null && header.review.priceChanges.count > 0
        SectionTitle { text: MenuImportTexts.priceChanges }
        Repeater {
            model: header.review ? header.review.priceChanges : null
            delegate: RowLayout {
                id: change
                required property int index
                required property string name
                required property string categoryName
                required property real oldPrice
                required property real newPrice
                required property bool newPriceRead
                required property string newPriceText
                required property bool accepted
                required property bool canTick
                width: header.width // qmllint disable unqualified
                spacing: 8
                CheckBox {
                    objectName: "priceChangeBox" + change.index
                    checked: change.accepted
                    enabled: change.canTick
                    onClicked: header.review.togglePriceChange(change.index) // qmllint disable unqualified
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        width: parent.width
                        text: change.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        color: change.newPriceRead ? AppTheme.ink : AppTheme.muted
                    }
                    Row {
                        spacing: 6
                        Text {
                            visible: change.categoryName.length > 0
                            text: change.categoryName
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: AppTheme.muted
                        }
                        PriceText { amount: change.oldPrice; font.pixelSize: 12; color: AppTheme.muted }
                        Text { text: "→"; font.pixelSize: 12; color: AppTheme.muted }
                        PriceText { visible: change.newPriceRead; amount: change.newPrice; font.pixelSize: 12 }
                        Text {
                            visible: !change.newPriceRead
                            text: change.newPriceText
                            textFormat: Text.PlainText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            color: AppTheme.risky
                        }
                    }
                }
            }
        }
    }

    Column {
        width: header.width
        spacing: 6
        visible: header.review !== null && header.review.categoryChips.count > 0
        SectionTitle { text: MenuImportTexts.categories }
        Flow {
            id: chips
            width: header.width
            spacing: 6
            // One handler for every chip: a menu has dozens of categories, and a mouse area in each
            // chip was a fair part of the screen's first frame.
            TapHandler {
                onTapped: function(point) {
                    const hit = chips.childAt(point.position.x, point.position.y)
                    if (!hit || !header.review) return
                    for (let i = 0; i < chipRepeater.count; ++i)
                        if (chipRepeater.itemAt(i) === hit) header.review.toggleCategory(i)
                }
            }
            Repeater {
                id: chipRepeater
                model: header.review ? header.review.categoryChips : null
                delegate: CategoryChip {}
            }
        }
    }
}
