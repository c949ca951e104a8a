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
        id: status
        tableId: root.tableId
    }

    Text {
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        text: status.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: status.color
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    PriceText {
        visible: status.showsAmount
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        amount: status.amount
        font.pixelSize: 12
    }
    Text {
        visible: status.showsBill && !status.showsAmount
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        text: status.noBillText
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
    }
}
