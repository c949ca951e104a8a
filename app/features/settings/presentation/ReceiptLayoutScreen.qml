import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// "/receipt-layout": the receipt layout editor. The sample order printed with the layout being
// edited, at the paper's real width; tap a part to style it in the toolbar. Every text and
// decision is ReceiptLayoutScreenModel's.
Item {
    id: screen
    property AppRouter router: null
    readonly property ReceiptLayoutScreenModel model: editor
    readonly property bool wide: editor.sideBySide(width)

    ReceiptLayoutScreenModel { id: editor }

    // A type of its own: ids inside a control's deferred content would force it to be built at once.
    component ToggleRow: Row {
        id: toggleRow
        property string label: ""
        property bool checked: false
        signal toggled()
        Text { width: parent.width - toggleSwitch.width; anchors.verticalCenter: parent.verticalCenter; text: toggleRow.label; elide: Text.ElideRight; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.ink }
        Switch { id: toggleSwitch; anchors.verticalCenter: parent.verticalCenter; checked: toggleRow.checked; onToggled: toggleRow.toggled() }
    }
    component FormatChip: Rectangle {
        id: chip
        property string label: ""
        property string tip: ""
        property bool selected: false
        property bool italicLabel: false
        property bool underlineLabel: false
        signal tapped()
        implicitWidth: Math.max(44, chipText.implicitWidth + 24)
        implicitHeight: 38
        radius: 12
        color: selected ? AppTheme.overWhite(AppTheme.teal, 0.12) : "transparent"
        border.width: selected ? 2 : 1
        border.color: selected ? AppTheme.teal : AppTheme.outline
        ToolTip.visible: hover.hovered
        ToolTip.text: tip
        HoverHandler { id: hover }
        TapHandler { onTapped: chip.tapped() }
        Text {
            id: chipText
            anchors.centerIn: parent
            text: chip.label
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            font.italic: chip.italicLabel
            font.underline: chip.underlineLabel
            color: chip.selected ? AppTheme.teal : AppTheme.ink
        }
    }

    AppAction {
        id: resetAction
        objectName: "resetLayoutAction"
        label: editor.texts.reset
        icon: "restart"
        kind: AppAction.Risky
        risk: AppRiskConfirm {
            title: editor.resetTitle
            message: editor.resetMessage
            confirmLabel: editor.texts.reset
            icon: "restart"
        }
        onConfirmed: editor.resetConfirmed()
    }
    AppAction {
        id: saveAction
        objectName: "saveLayoutAction"
        label: editor.texts.save
        icon: "save"
        kind: AppAction.Main
        handler: editor.dirty ? function() { editor.save() } : null
    }
    AppAction {
        id: testPrintAction
        objectName: "sampleTestPrintAction"
        label: editor.testPrintLabel
        icon: "print"
        handler: editor.printing ? null : function() { editor.testPrint() }
    }

    AsyncDataView {
        anchors.fill: parent
        fact: editor.layoutFact
        source: AsyncDataSource.Cloud
        errorTitle: editor.texts.couldntLoadTheReceiptLayout
        onRetry: editor.retry()
        loaded: Component {
            Item {
                width: screen.width // qmllint disable unqualified
                height: screen.height // qmllint disable unqualified

                Row {
                    id: header
                    x: 16; y: 12
                    width: parent.width - 32
                    height: 48
                    spacing: 8
                    ToolButton {
                        objectName: "backToSettings"
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.visible: hovered
                        ToolTip.text: editor.texts.backToSettings // qmllint disable unqualified
                        contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.ink }
                        background: Item {}
                        onClicked: if (screen.router) screen.router.navigate("/settings") // qmllint disable unqualified
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 48 - headerBar.width - 16
                        text: editor.texts.receiptLayout // qmllint disable unqualified
                        // A screen's title: one line, cut where the header's actions need the room.
                        readonly property bool elideAllowed: true
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        color: AppTheme.ink
                    }
                    AppActionBar {
                        id: headerBar
                        anchors.verticalCenter: parent.verticalCenter
                        busy: editor.saving // qmllint disable unqualified
                        size: AppActionBarModel.Compact
                        actions: [resetAction, saveAction] // qmllint disable unqualified
                    }
                }

                // Wide: two panes scrolling on their own. Narrow: one scrolling column.
                AppScrollArea {
                    id: previewPane
                    x: 0
                    y: header.y + header.height + 8
                    width: screen.wide ? parent.width * 5 / 9 : parent.width // qmllint disable unqualified
                    height: parent.height - y
                    contentWidth: width
                    contentHeight: screen.wide ? previewColumn.height + 32 : previewColumn.height + toolbarHolder.height + 48 // qmllint disable unqualified

                    Column {
                        id: previewColumn
                        x: 16
                        width: previewPane.width - 32
                        spacing: 12
                        Row {
                            width: parent.width
                            spacing: 8
                            Text {
                                width: parent.width - paperChoice.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: editor.texts.tapTheReceiptToEdit // qmllint disable unqualified
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                color: AppTheme.muted
                            }
                            AppComboBox {
                                id: paperChoice
                                objectName: "paperChoice"
                                width: 150
                                model: editor.paperChoices // qmllint disable unqualified
                                currentIndex: editor.paperIndex // qmllint disable unqualified
                                font.family: AppTheme.fontFamily
                                onActivated: function(index) { editor.choosePaper(index) }
                            }
                        }
                        Item {
                            width: parent.width
                            height: strip.height + 16
                            Rectangle {
                                // The sheet's soft shadow and light border.
                                x: strip.x - 1; y: strip.y + 2
                                width: strip.width + 2; height: strip.height + 2
                                radius: 5
                                color: Qt.rgba(0, 0, 0, 0.08)
                            }
                            Rectangle {
                                x: strip.x - 1; y: strip.y - 1
                                width: strip.width + 2; height: strip.height + 2
                                radius: 4
                                color: "white"
                                border.width: 1
                                border.color: AppTheme.outline
                            }
                            ReceiptStripItem {
                                id: strip
                                objectName: "receiptStrip"
                                editor: screen.model // qmllint disable unqualified
                                availableWidth: parent.width
                                x: (parent.width - width) / 2
                                width: implicitWidth
                                height: implicitHeight
                                TapHandler { onTapped: function(point) { strip.tapAt(point.position.y) } }
                            }
                        }
                        AppActionBar {
                            width: parent.width
                            alignment: Qt.AlignHCenter
                            actions: [testPrintAction] // qmllint disable unqualified
                        }
                    }
                    Item {
                        id: toolbarHolder
                        visible: !screen.wide // qmllint disable unqualified
                        x: 16
                        y: previewColumn.height + 24
                        width: previewPane.width - 32
                        height: narrowToolbar.item ? (narrowToolbar.item as Item).implicitHeight : 0
                        Loader { id: narrowToolbar; width: parent.width; active: !screen.wide; sourceComponent: toolbar } // qmllint disable unqualified
                    }
                }
                AppScrollArea {
                    id: toolbarPane
                    visible: screen.wide // qmllint disable unqualified
                    x: previewPane.width
                    y: previewPane.y
                    width: parent.width - previewPane.width
                    height: previewPane.height
                    contentWidth: width
                    contentHeight: (wideToolbar.item ? (wideToolbar.item as Item).implicitHeight : 0) + 32
                    onMovementStarted: Qt.inputMethod.hide() // qmllint disable type
                    Loader {
                        id: wideToolbar
                        width: Math.min(480, toolbarPane.width - 32)
                        x: (toolbarPane.width - width) / 2
                        active: screen.wide // qmllint disable unqualified
                        sourceComponent: toolbar // qmllint disable unqualified
                    }
                }
            }
        }
    }

    Component {
        id: toolbar
        Rectangle {
            objectName: "styleToolbar"
            implicitHeight: toolColumn.implicitHeight + 32
            radius: 16
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
            Column {
                id: toolColumn
                x: 16; y: 16
                width: parent.width - 32
                spacing: 12

                // Idle: what can be tapped, and the hidden or empty parts.
                Column {
                    visible: editor.idle // qmllint disable unqualified
                    width: parent.width
                    spacing: 10
                    Text { width: parent.width; text: editor.texts.tapToStyleHint; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold; color: AppTheme.ink } // qmllint disable unqualified
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: editor.idleChips // qmllint disable unqualified
                            delegate: PresetChip {
                                id: sectionChip
                                required label
                                required property int section
                                labelWeight: Font.DemiBold
                                onTapped: editor.select(sectionChip.section) // qmllint disable unqualified
                            }
                        }
                    }
                    Text { width: parent.width; text: editor.texts.footerAlwaysPrints; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.muted } // qmllint disable unqualified
                }

                // A selected section.
                Column {
                    visible: !editor.idle // qmllint disable unqualified
                    width: parent.width
                    spacing: 12
                    Row {
                        width: parent.width
                        Text {
                            width: parent.width - doneButton.width
                            anchors.verticalCenter: parent.verticalCenter
                            text: editor.entryLabel // qmllint disable unqualified
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 17
                            font.weight: Font.Bold
                            color: AppTheme.ink
                        }
                        ToolButton {
                            id: doneButton
                            ToolTip.visible: hovered
                            ToolTip.text: editor.texts.done // qmllint disable unqualified
                            contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.ink }
                            background: Item {}
                            onClicked: editor.clearSelection() // qmllint disable unqualified
                        }
                    }
                    Text { visible: editor.entryHint.length > 0; width: parent.width; text: editor.entryHint; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted } // qmllint disable unqualified

                    TextArea {
                        id: textRow
                        objectName: "layoutTextRow"
                        property string lastValue: editor.textValue // qmllint disable unqualified
                        visible: editor.extra === "text" // qmllint disable unqualified
                        width: parent.width
                        placeholderText: editor.texts.emptyNotPrinted // qmllint disable unqualified
                        wrapMode: TextEdit.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        text: editor.textValue // qmllint disable unqualified
                        background: Rectangle { radius: 8; color: AppTheme.surface; border.width: 1; border.color: AppTheme.outline }
                        onTextChanged: if (text !== lastValue) editor.setText(text) // qmllint disable unqualified
                        Connections {
                            target: editor // qmllint disable unqualified
                            function onChanged() {
                                const next = editor.textValue // qmllint disable unqualified
                                const shown = editor.textRowText(textRow.lastValue, next, textRow.text)
                                textRow.lastValue = next
                                if (shown !== textRow.text) textRow.text = shown
                            }
                        }
                    }
                    AbstractButton {
                        visible: editor.extra === "toggle" // qmllint disable unqualified
                        width: parent.width
                        height: 40
                        onClicked: editor.toggle() // qmllint disable unqualified
                        contentItem: ToggleRow { label: editor.toggleLabel; checked: editor.toggleValue; onToggled: editor.toggle() } // qmllint disable unqualified
                        background: Item {}
                    }
                    Flow {
                        visible: editor.extra === "divider" // qmllint disable unqualified
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: editor.dividerChips // qmllint disable unqualified
                            delegate: PresetChip {
                                id: dividerChip
                                required label
                                required selected
                                required property int index
                                onTapped: editor.chooseDivider(dividerChip.index) // qmllint disable unqualified
                            }
                        }
                    }

                    Column {
                        visible: editor.styled // qmllint disable unqualified
                        width: parent.width
                        spacing: 10
                        Row {
                            width: parent.width
                            spacing: 8
                            Text { anchors.verticalCenter: parent.verticalCenter; text: editor.texts.size; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.ink } // qmllint disable unqualified
                            Slider {
                                objectName: "sizeSlider"
                                width: parent.width - 100
                                from: 14; to: 96; stepSize: 2
                                snapMode: Slider.SnapAlways
                                value: editor.sizePosition // qmllint disable unqualified
                                onMoved: editor.moveSize(value) // qmllint disable unqualified
                            }
                            Text { anchors.verticalCenter: parent.verticalCenter; text: editor.sizeNumber; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.ink } // qmllint disable unqualified
                        }
                        Row {
                            spacing: 8
                            FormatChip { label: editor.texts.boldMark; tip: editor.texts.bold; selected: editor.bold; onTapped: editor.toggleBold() } // qmllint disable unqualified
                            FormatChip { label: editor.texts.italicMark; tip: editor.texts.italic; italicLabel: true; selected: editor.italic; onTapped: editor.toggleItalic() } // qmllint disable unqualified
                            FormatChip { label: editor.texts.underlineMark; tip: editor.texts.underline; underlineLabel: true; selected: editor.underline; onTapped: editor.toggleUnderline() } // qmllint disable unqualified
                            FormatChip { label: editor.texts.invertMark; tip: editor.texts.whiteOnBlack; selected: editor.invert; onTapped: editor.toggleInvert() } // qmllint disable unqualified
                        }
                        Row {
                            visible: editor.alignable // qmllint disable unqualified
                            spacing: 8
                            Repeater {
                                model: ["align_left", "align_center", "align_right"]
                                delegate: Rectangle {
                                    required property string modelData
                                    required property int index
                                    width: 44; height: 36; radius: 8
                                    color: editor.align === index ? AppTheme.overWhite(AppTheme.teal, 0.12) : AppTheme.surface // qmllint disable unqualified
                                    border.width: editor.align === index ? 2 : 1 // qmllint disable unqualified
                                    border.color: editor.align === index ? AppTheme.teal : AppTheme.outline // qmllint disable unqualified
                                    AppIcon { anchors.centerIn: parent; name: parent.modelData; size: 20; color: editor.align === parent.index ? AppTheme.teal : AppTheme.ink } // qmllint disable unqualified
                                    TapHandler { onTapped: editor.chooseAlign(parent.index) } // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
