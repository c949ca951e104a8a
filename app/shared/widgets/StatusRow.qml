import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// A status line on a light panel: coloured icon, title, subtitle and an optional action.
Item {
    id: row
    property string icon: ""
    property color color: AppTheme.teal
    property string title: ""
    property string subtitle: ""
    property string actionLabel: ""
    property var action: null
    property var tapHandler: null

    readonly property bool hasButton: actionLabel.length > 0 && typeof action === "function"
    implicitWidth: 320
    implicitHeight: panel.height + 8

    Rectangle {
        id: panel
        width: row.width
        height: Math.max(52, texts.implicitHeight + 24)
        radius: 12
        color: tap.pressed ? Qt.darker(AppTheme.lightPanel, 1.04) : AppTheme.lightPanel

        TapHandler {
            id: tap
            enabled: typeof row.tapHandler === "function"
            onTapped: { const run = row.tapHandler; run() }
        }
        AppIcon {
            id: glyph
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            size: 22
            color: row.color
        }
        Column {
            id: texts
            x: glyph.x + glyph.width + 12
            anchors.verticalCenter: parent.verticalCenter
            width: panel.width - x - 14 - (button.visible ? button.width + 8 : 0)
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.muted
            }
        }
        Button {
            id: button
            visible: row.hasButton
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 34
            leftPadding: 12
            rightPadding: 12
            onClicked: { const run = row.action; run() }
            contentItem: Text {
                text: row.actionLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.teal
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { radius: 10; color: button.down ? AppTheme.tintOf(AppTheme.teal) : "transparent" }
        }
    }
}
