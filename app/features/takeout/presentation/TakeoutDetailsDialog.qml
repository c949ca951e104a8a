import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Payments
import Quorvel.Takeout

// "Takeout Details": pickup or delivery, the customer, the address, fee, discount, bags, payment
// and the bill. Closes with the result map, or nothing when cancelled.
AppDialogFrame {
    id: dialog
    property real openingDeliveryFee: 0
    property string openingCountry: ""

    title: takeout.title
    frameWidth: takeout.ready ? takeout.frameWidth : 420
    scrollable: true
    actions: takeout.ready ? [cancelAction, confirmAction] : [closeAction]

    component Field: AppField {
        id: field
        property alias text: input.text
        property alias hints: input.inputMethodHints
        property alias placeholder: input.placeholderText
        property alias endPadding: input.rightPadding
        property alias inputName: input.objectName
        property alias maxLength: input.maximumLength
        property bool readOnly: false
        signal edited(string text)
        AppTextField {
            id: input
            width: field.width
            readOnly: field.readOnly
            hasError: field.shownError.length > 0
            onTextEdited: field.edited(text)
        }
    }
    component Help: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        color: AppTheme.muted
    }

    AppAction {
        id: closeAction
        label: takeout.texts.close
        kind: AppAction.Main
        handler: function() { dialog.finish() }
    }
    AppAction {
        id: cancelAction
        label: takeout.texts.cancel
        kind: AppAction.Dismiss
        handler: function() { dialog.finish() }
    }
    AppAction {
        id: confirmAction
        label: takeout.texts.confirm
        kind: AppAction.Main
        submitsForm: true
        handler: function() {
            const result = takeout.confirm()
            if (Object.keys(result).length > 0) dialog.finish(result)
        }
    }

    Item {
        id: body
        width: parent ? parent.width : 0
        // The form scrolls inside the body so the actions stay in view on a short window.
        implicitHeight: takeout.ready ? Math.min(form.implicitHeight, Math.max(200, dialog.windowHeight - 220)) : 160

        TakeoutDialogModel {
            id: takeout
            view: body
            openingDeliveryFee: dialog.openingDeliveryFee
            openingCountry: dialog.openingCountry
        }

        AsyncDataView {
            visible: !takeout.ready
            anchors.fill: parent
            fact: takeout.settings
            source: AsyncDataSource.Cloud
            errorTitle: takeout.texts.settingsLoadFailed
            onRetry: takeout.retrySettings()
            loaded: Component { Item {} }
        }

        AppScrollArea {
            id: formScroller
            objectName: "takeoutForm"
            visible: takeout.ready
            anchors.fill: parent
            contentHeight: form.implicitHeight

            Column {
                id: form
                width: formScroller.roomWidth
                spacing: 16

                Row {
                    id: types
                    width: form.width
                    spacing: 12
                    ChoiceTile {
                        objectName: "pickupTile"
                        width: (types.width - types.spacing) / 2
                        label: takeout.texts.pickup
                        icon: "bag"
                        selected: !takeout.delivery
                        onTapped: takeout.setType(0)
                    }
                    ChoiceTile {
                        objectName: "deliveryTile"
                        width: (types.width - types.spacing) / 2
                        label: takeout.texts.delivery
                        icon: "place"
                        selected: takeout.delivery
                        onTapped: takeout.setType(1)
                    }
                }

                Grid {
                    id: customer
                    width: form.width
                    columns: takeout.pairColumnsAt(width)
                    columnSpacing: 12
                    rowSpacing: 12
                    readonly property real cell: columns === 2 ? (width - columnSpacing) / 2 : width
                    Field {
                        width: customer.cell
                        label: takeout.texts.customerName
                        inputName: "customerNameInput"
                        required: true
                        error: takeout.nameError
                        maxLength: FieldLengths.customerName
                        text: takeout.customerName
                        hints: Qt.ImhNoPredictiveText
                        onEdited: (text) => takeout.customerName = text
                    }
                    Field {
                        width: customer.cell
                        label: takeout.phoneLabel
                        required: takeout.delivery
                        error: takeout.phoneError
                        maxLength: FieldLengths.customerPhone
                        text: takeout.phone
                        hints: Qt.ImhDialableCharactersOnly
                        onEdited: (text) => takeout.phone = text
                    }
                }

                Column {
                    id: address
                    visible: takeout.delivery
                    width: form.width
                    spacing: 10

                    Field {
                        objectName: "searchField"
                        width: address.width
                        label: takeout.texts.searchAddress
                        required: true
                        error: takeout.searchError
                        maxLength: FieldLengths.address
                        readOnly: !takeout.lookupAvailable
                        text: takeout.searchText
                        placeholder: "Type at least 4 characters"
                        endPadding: 44
                        onEdited: (text) => takeout.searchText = text
                        AppSpinner {
                            visible: takeout.lookupBusy
                            x: parent.width - 34
                            y: 12
                            size: 20
                            stroke: 2
                        }
                        Item {
                            objectName: "clearSearch"
                            visible: takeout.showClear
                            x: parent.width - 44
                            y: 2
                            width: 44
                            height: 44
                            TapHandler { onTapped: takeout.clearSearch() }
                            AppIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.muted }
                        }
                    }
                    Help { width: address.width; text: takeout.searchHelp }

                    Rectangle {
                        objectName: "suggestions"
                        visible: takeout.suggestions.count > 0
                        width: address.width
                        height: suggestionColumn.implicitHeight + 2
                        radius: 12
                        color: AppTheme.surface
                        border.color: AppTheme.outline
                        Column {
                            id: suggestionColumn
                            x: 1
                            y: 1
                            width: parent.width - 2
                            Repeater {
                                model: takeout.suggestions
                                Item {
                                    id: suggestion
                                    required property string main
                                    required property string secondary
                                    required property int index
                                    width: suggestionColumn.width // qmllint disable unqualified
                                    height: suggestionText.implicitHeight + 16
                                    TapHandler { onTapped: takeout.pickSuggestion(suggestion.index) } // qmllint disable unqualified
                                    AppIcon { x: 12; y: 10; name: "place"; size: 18; color: AppTheme.muted }
                                    Column {
                                        id: suggestionText
                                        x: 40
                                        y: 8
                                        width: parent.width - 52
                                        Text {
                                            width: parent.width
                                            text: suggestion.main
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 14
                                            color: AppTheme.ink
                                        }
                                        Text {
                                            visible: suggestion.secondary.length > 0
                                            width: parent.width
                                            text: suggestion.secondary
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 12
                                            color: AppTheme.muted
                                        }
                                    }
                                }
                            }
                            Help {
                                width: suggestionColumn.width - 12
                                horizontalAlignment: Text.AlignRight
                                bottomPadding: 6
                                // The suggestions are OpenStreetMap data; its licence asks for this line.
                                text: takeout.texts.mapAttribution
                                font.pixelSize: 10
                            }
                        }
                    }
                    AppLink {
                        objectName: "enterManually"
                        visible: takeout.showManualEntry && takeout.suggestions.count === 0
                        label: takeout.texts.enterAddressManually
                        handler: function() { takeout.enterManually() }
                    }
                    Help {
                        visible: text.length > 0
                        width: address.width
                        text: takeout.searchMessage
                    }

                    Column {
                        id: manual
                        visible: takeout.addressFieldsShown
                        enabled: !takeout.loadingDetails
                        width: address.width
                        spacing: 12
                        Field {
                            width: manual.width
                            label: takeout.texts.addressLine
                            required: true
                            error: takeout.addressLineError
                            maxLength: FieldLengths.addressLine
                            text: takeout.addressLine
                            onEdited: (text) => takeout.addressLine = text
                        }
                        Grid {
                            id: unitCity
                            width: manual.width
                            columns: takeout.pairColumnsAt(width)
                            columnSpacing: 12
                            rowSpacing: 12
                            readonly property real cell: columns === 2 ? (width - columnSpacing) / 2 : width
                            Field {
                                width: unitCity.cell
                                label: takeout.texts.unitOptional
                                error: takeout.unitError
                                maxLength: FieldLengths.addressUnit
                                text: takeout.unit
                                onEdited: (text) => takeout.unit = text
                            }
                            Field {
                                width: unitCity.cell
                                label: takeout.texts.city
                                required: true
                                error: takeout.cityError
                                maxLength: FieldLengths.city
                                text: takeout.city
                                onEdited: (text) => takeout.city = text
                            }
                        }
                        Grid {
                            id: postCountry
                            width: manual.width
                            columns: takeout.pairColumnsAt(width)
                            columnSpacing: 12
                            rowSpacing: 12
                            readonly property real cell: columns === 2 ? (width - columnSpacing) / 2 : width
                            Field {
                                width: postCountry.cell
                                label: takeout.texts.postalCode
                                required: true
                                error: takeout.postalCodeError
                                maxLength: FieldLengths.postalCode
                                text: takeout.postalCode
                                hints: Qt.ImhUppercaseOnly
                                onEdited: (text) => takeout.postalCode = text
                            }
                            Field {
                                width: postCountry.cell
                                label: takeout.texts.country
                                required: true
                                error: takeout.countryError
                                text: takeout.country
                                onEdited: (text) => takeout.country = text
                            }
                        }
                    }

                    Field {
                        width: Math.min(240, address.width)
                        label: takeout.texts.deliveryFee
                        liveError: takeout.deliveryFeeError
                        text: takeout.deliveryFeeText
                        hints: Qt.ImhFormattedNumbersOnly
                        onEdited: (text) => takeout.deliveryFeeText = text
                    }
                    Help { width: address.width; text: takeout.texts.deliveryFeeSavedHint }
                }

                Column {
                    id: discount
                    visible: takeout.discountShown
                    width: form.width
                    spacing: 8
                    AppSectionTitle { text: takeout.texts.discount }
                    Flow {
                        width: discount.width
                        spacing: 8
                        Repeater {
                            model: takeout.discountChips
                            PresetChip {
                                id: discountChip
                                required label
                                required selected
                                required property int index
                                onTapped: takeout.pickDiscount(discountChip.index) // qmllint disable unqualified
                            }
                        }
                        Field {
                            width: 140
                            label: takeout.texts.customPercent
                            liveError: takeout.discountError
                            text: takeout.discountText
                            hints: Qt.ImhFormattedNumbersOnly
                            onEdited: (text) => takeout.discountText = text
                        }
                    }
                }

                BagCountSelector {
                    visible: takeout.bagsShown
                    width: form.width
                    count: takeout.bagCount
                    feeText: takeout.bagFeeText
                    onChanged: (count) => takeout.bagCount = count
                }

                PaymentMethodChoice {
                    width: form.width
                    method: takeout.method
                    onPicked: (method) => takeout.method = method
                }

                BillBreakdown {
                    objectName: "takeoutBill"
                    width: form.width
                    rows: takeout.breakdownRows
                }

                // Made only for cash, so a card payment is never held up by the cash field.
                Loader {
                    active: takeout.cashShown
                    visible: active
                    width: form.width
                    sourceComponent: CashReceivedField {
                        width: form.width // qmllint disable unqualified
                        duePence: takeout.totalPence // qmllint disable unqualified
                        currencySymbol: takeout.currencySymbol // qmllint disable unqualified
                        text: takeout.cashText // qmllint disable unqualified
                        onTextChanged: takeout.cashText = text // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
