import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// "Add Printer" / "Edit Printer": format and connection, the connection's details, the
// restaurant-wide flags and this device's auto-print. Every text and decision is
// PrinterFormModel's; a successful save closes the dialog.
AppFormDialog {
    id: dialog
    property string printerId: ""
    readonly property PrinterFormModel model: form

    title: form.title
    message: form.texts.printerFormMessage
    frameWidth: 640
    submitLabel: form.submitLabel
    busy: form.saving
    submitHandler: function() { form.save(dialog.result) }
    extraActions: [testAction]

    component ModeCard: Rectangle {
        id: card
        property string title: ""
        property string subtitle: ""
        property string icon: ""
        property bool selected: false
        signal tapped()
        implicitHeight: cardColumn.implicitHeight + 24
        radius: 14
        color: selected ? AppTheme.overWhite(AppTheme.teal, 0.08) : AppTheme.surface
        border.width: selected ? 2 : 1
        border.color: selected ? AppTheme.teal : AppTheme.neutralBorder
        Behavior on color { ColorAnimation { duration: 150 } }
        Behavior on border.color { ColorAnimation { duration: 150 } }
        TapHandler { onTapped: card.tapped() }
        Column {
            id: cardColumn
            anchors.centerIn: parent
            width: card.width - 16
            spacing: 4
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: card.icon; size: 22; color: card.selected ? AppTheme.teal : AppTheme.ink }
            Text {
                width: parent.width
                text: card.title
                horizontalAlignment: Text.AlignHCenter
                // Three cards share a narrow dialog's row: a title wraps rather than lose its words.
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
                color: card.selected ? AppTheme.teal : AppTheme.ink
            }
            Text {
                width: parent.width
                text: card.subtitle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.muted
            }
        }
    }
    component Caption: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        color: AppTheme.muted
    }
    component Note: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.muted
    }
    component InfoButton: ToolButton {
        id: info
        signal infoPressed()
        implicitWidth: 32
        implicitHeight: 32
        ToolTip.visible: hovered
        ToolTip.text: form.texts.whatIsThis // qmllint disable unqualified
        contentItem: AppIcon { name: "help"; size: 18; color: AppTheme.muted }
        background: Item {}
        onClicked: info.infoPressed()
    }
    component CheckRow: Row {
        id: checkRow
        property string text: ""
        property string subtitle: ""
        property bool checked: false
        property bool hasInfo: false
        signal toggled(bool on)
        signal infoPressed()
        width: parent ? parent.width : 0
        spacing: 4
        CheckBox {
            id: box
            objectName: checkRow.objectName.length > 0 ? checkRow.objectName + "Box" : ""
            checked: checkRow.checked
            onToggled: checkRow.toggled(box.checked)
        }
        Column {
            width: checkRow.width - box.width - (checkRow.hasInfo ? 40 : 4)
            anchors.verticalCenter: parent.verticalCenter
            Text { width: parent.width; text: checkRow.text; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.ink }
            Text { visible: checkRow.subtitle.length > 0; width: parent.width; text: checkRow.subtitle; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.muted }
        }
        InfoButton { visible: checkRow.hasInfo; anchors.verticalCenter: parent.verticalCenter; onInfoPressed: checkRow.infoPressed() }
    }

    AppAction {
        id: testAction
        objectName: "printerTestAction"
        label: form.testLabel
        icon: "print"
        submitsForm: true
        handler: form.testing ? null : function() { form.testPrint() }
    }

    PrinterFormModel {
        id: form
        printerId: dialog.printerId
    }

    Column {
        id: body
        width: parent ? parent.width : 0
        spacing: 14

        Caption { text: form.texts.printFormat }
        Row {
            width: body.width
            spacing: 8
            Repeater {
                model: form.formatCards
                delegate: ModeCard {
                    id: formatCard
                    required title
                    required subtitle
                    required icon
                    required selected
                    required property int value
                    width: (body.width - 16) / 3 // qmllint disable unqualified
                    onTapped: form.selectFormat(formatCard.value) // qmllint disable unqualified
                }
            }
        }

        Column {
            visible: form.thermal
            width: body.width
            spacing: 8
            Caption { text: form.texts.charactersPerLine }
            Note { text: form.texts.tryAnotherWidthHint }
            AppComboBox {
                width: Math.min(220, body.width)
                model: form.columnChoices
                currentIndex: form.columnIndex
                font.family: AppTheme.fontFamily
                onActivated: function(index) { form.selectColumns(index) }
            }
            Caption { text: form.texts.connection }
            Row {
                width: body.width
                spacing: 8
                Repeater {
                    model: form.connectionCards
                    delegate: ModeCard {
                        id: connectionCard
                        required title
                        required subtitle
                        required icon
                        required selected
                        required property int value
                        width: (body.width - 16) / 3 // qmllint disable unqualified
                        onTapped: form.selectConnection(connectionCard.value) // qmllint disable unqualified
                    }
                }
            }
            Note { text: form.connectionNote }
        }

        AppField {
            width: body.width
            label: form.texts.printerName
            required: true
            error: form.nameError
            AppTextField {
                objectName: "printerNameInput"
                width: parent.width
                maximumLength: FieldLengths.printerName
                text: form.name
                hasError: form.submitted && form.nameError.length > 0
                onTextEdited: form.name = text
            }
        }
        AppField {
            width: body.width
            label: form.texts.locationOptional
            liveError: form.locationError
            AppTextField {
                width: parent.width
                maximumLength: FieldLengths.printerLocation
                hasError: form.locationError.length > 0
                text: form.location
                placeholderText: form.texts.locationExample
                onTextEdited: form.location = text
            }
        }

        AppField {
            visible: form.connection === 0
            width: body.width
            label: form.texts.windowsPrinter
            required: form.autoPrint
            error: form.windowsPrinterError
            Rectangle {
                width: parent.width
                height: windowsRow.implicitHeight + 20
                radius: 10
                color: AppTheme.lightPanel
                border.color: AppTheme.outline
                Row {
                    id: windowsRow
                    x: 10; y: 10
                    width: parent.width - 20
                    spacing: 8
                    Text {
                        width: parent.width - windowsActions.width - 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: form.windowsPrinterText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: AppTheme.ink
                    }
                    AppActionBar {
                        id: windowsActions
                        size: AppActionBarModel.Compact
                        actions: form.canClearWindowsPrinter ? [clearWindows, choose] : [choose]
                    }
                }
            }
        }
        AppAction { id: choose; objectName: "choosePrinterAction"; label: form.texts.choosePrinter; icon: "print"; handler: function() { form.choosePrinter() } }
        AppAction { id: clearWindows; label: form.texts.clear; handler: function() { form.clearWindowsPrinter() } }

        AppField {
            visible: form.connection === 2
            width: body.width
            label: form.texts.usbPrinter
            required: form.autoPrint
            error: form.usbPrinterError
            Rectangle {
                width: parent.width
                height: usbColumn.implicitHeight + 20
                radius: 10
                color: AppTheme.lightPanel
                border.color: AppTheme.outline
                Column {
                    id: usbColumn
                    x: 10; y: 10
                    width: parent.width - 20
                    spacing: 6
                    Text { width: parent.width; text: form.usbPrinterText; textFormat: Text.PlainText; elide: Text.ElideRight; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.ink }
                    Note { text: form.texts.usbOnlyOnAndroid }
                    AppActionBar {
                        size: AppActionBarModel.Compact
                        actions: form.canClearUsbPrinter ? [clearUsb, findUsb] : [findUsb]
                    }
                }
            }
        }
        AppAction { id: findUsb; label: form.texts.findUsbPrinter; icon: "usb"; handler: function() { form.findUsbPrinter() } }
        AppAction { id: clearUsb; label: form.texts.clear; handler: function() { form.clearUsbPrinter() } }

        AppField {
            visible: form.connection === 1
            width: body.width
            label: form.texts.printerIpAddress
            required: true
            error: form.addressError
            AppTextField {
                objectName: "printerAddressInput"
                width: parent.width
                text: form.address
                placeholderText: form.texts.ipAddressExample
                inputMethodHints: Qt.ImhNoAutoUppercase
                hasError: form.submitted && form.addressError.length > 0
                onTextEdited: form.address = text
            }
        }
        AppField {
            visible: form.connection === 1
            width: body.width
            label: form.texts.port
            required: true
            error: form.portError
            AppTextField {
                objectName: "printerPortInput"
                width: parent.width
                text: form.port
                placeholderText: "9100"
                inputMethodHints: Qt.ImhDigitsOnly
                hasError: form.submitted && form.portError.length > 0
                onTextEdited: form.port = text
            }
        }

        CheckRow {
            text: form.texts.useAsDefaultReceiptPrinter
            checked: form.defaultReceipt
            hasInfo: true
            onInfoPressed: form.showInfo(0)
            onToggled: function(on) { form.defaultReceipt = on }
        }
        CheckRow {
            objectName: "autoPrintRow"
            text: form.texts.autoPrintNewOrders
            subtitle: form.texts.autoPrintHint
            checked: form.autoPrint
            hasInfo: true
            onInfoPressed: form.showInfo(1)
            onToggled: function(on) { form.autoPrint = on }
        }
        Row {
            visible: form.autoPrint
            width: body.width
            spacing: 8
            Text { anchors.verticalCenter: parent.verticalCenter; text: form.texts.receiptCopiesPerPrint; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.ink }
            AppComboBox {
                width: 140
                model: form.copyChoices
                currentIndex: form.copies - 1
                font.family: AppTheme.fontFamily
                onActivated: function(index) { form.copies = index + 1 }
            }
            InfoButton { anchors.verticalCenter: parent.verticalCenter; onInfoPressed: form.showInfo(2) }
        }
        CheckRow {
            visible: form.autoPrint
            text: form.texts.includeKitchenTicketOrders
            subtitle: form.texts.kitchenTicketsHint
            checked: form.kitchenTickets
            hasInfo: true
            onInfoPressed: form.showInfo(3)
            onToggled: function(on) { form.kitchenTickets = on }
        }

        AbstractButton {
            objectName: "advancedToggle"
            width: body.width
            height: 36
            onClicked: form.advancedOpen = !form.advancedOpen
            contentItem: Row {
                spacing: 6
                Text { anchors.verticalCenter: parent.verticalCenter; text: form.texts.advanced; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.ink }
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: form.advancedOpen ? "expand_less" : "expand_more"; size: 20; color: AppTheme.ink }
            }
            background: Item {}
        }
        Column {
            visible: form.advancedOpen
            width: body.width
            spacing: 12
            Row {
                width: body.width
                spacing: 8
                Text { anchors.verticalCenter: parent.verticalCenter; text: form.texts.printerRole; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.ink }
                AppComboBox {
                    width: 160
                    model: form.roleChoices
                    currentIndex: form.role
                    font.family: AppTheme.fontFamily
                    onActivated: function(index) { form.role = index }
                }
                InfoButton { anchors.verticalCenter: parent.verticalCenter; onInfoPressed: form.showInfo(4) }
            }
            AppField {
                visible: form.showTimeout
                width: body.width
                label: form.texts.stuckJobTimeoutSeconds
                error: form.timeoutError
                Column {
                    width: parent.width
                    spacing: 4
                    Row {
                        width: parent.width
                        spacing: 6
                        AppTextField {
                            width: parent.width - 20
                            text: form.staleTimeout
                            inputMethodHints: Qt.ImhDigitsOnly
                            hasError: form.submitted && form.timeoutError.length > 0
                            onTextEdited: form.staleTimeout = text
                        }
                        Text { anchors.verticalCenter: parent.verticalCenter; text: "s"; font.family: AppTheme.fontFamily; font.pixelSize: 14; color: AppTheme.muted }
                    }
                    Note { text: form.texts.stuckJobTimeoutHint }
                }
            }
            CheckRow {
                text: form.texts.printerActive
                checked: form.printerActive
                hasInfo: true
                onInfoPressed: form.showInfo(5)
                onToggled: function(on) { form.printerActive = on }
            }
        }
    }
}
