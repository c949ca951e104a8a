import QtQuick
import Quorvel.Kit
import Quorvel.TableService

// A table's live status on the floor: the label in its colour and, when occupied, the bill so
// far or "No bill yet".
Column {
    id: root
    property string tableId: ""
    property bool centred: false

    spacing: 2

    TableLiveStatusModel {
        id: statusModel
        tableId: root.tableId
    }

    Text {
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        text: statusModel.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: statusModel.color
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    // The line under the label, made only for an occupied table: most tables on a floor have none.
    Loader {
        active: statusModel.showsBill
        visible: active
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        sourceComponent: statusModel.showsAmount ? amountLine : noBillLine
    }
    Component {
        id: amountLine
        PriceText {
            amount: statusModel.amount // qmllint disable unqualified
            font.pixelSize: 12
        }
    }
    Component {
        id: noBillLine
        Text {
            text: statusModel.noBillText // qmllint disable unqualified
            textFormat: Text.PlainText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }
}
