import QtQuick
import Quorvel.Kit
import Quorvel.Payments

// "Paid by": Cash or Card; a tap reports the method, also when it is already chosen.
AppField {
    id: root
    property int method: PaymentMethodChoiceModel.NoMethod
    signal picked(int method)

    label: choiceModel.label
    required: true
    error: choiceModel.error

    PaymentMethodChoiceModel {
        id: choiceModel
        method: root.method
    }

    Row {
        id: tiles
        width: root.width
        spacing: 12
        ChoiceTile {
            objectName: "cashTile"
            width: (tiles.width - tiles.spacing) / 2
            label: choiceModel.cashLabel
            icon: "cash"
            selected: choiceModel.cashSelected
            onTapped: root.picked(PaymentMethodChoiceModel.Cash)
        }
        ChoiceTile {
            objectName: "cardTile"
            width: (tiles.width - tiles.spacing) / 2
            label: choiceModel.cardLabel
            icon: "card"
            selected: choiceModel.cardSelected
            onTapped: root.picked(PaymentMethodChoiceModel.Card)
        }
    }
}
