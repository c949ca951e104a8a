import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Menu

// The detail card of a menu tab: a tinted header (colour dot, title, subtitle, gated action and
// chips), scrolling sections each under a divider, and the gated footer bar of actions.
Item {
    id: panel
    property color accent: AppTheme.teal
    property string title: ""
    property string subtitle: ""
    property bool showColourDot: false
    property Component headerAction: null
    property Component headerExtra: null
    default property alias sections: sectionColumn.data
    property Component footer: null
    readonly property bool narrowHeader: header.width < 320

    Rectangle {
        id: card
        objectName: "menu-detail-card"
        anchors.fill: parent
        radius: 24
        color: "white"
        clip: true

        Rectangle {
            id: header
            objectName: "menu-detail-header"
            width: parent.width
            height: headerColumn.implicitHeight + 40
            color: AppTheme.tintOf(panel.accent)
            Column {
                id: headerColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12
                Row {
                    id: headerRow
                    width: parent.width
                    MenuColourDot {
                        visible: panel.showColourDot
                        anchors.verticalCenter: parent.verticalCenter
                        colour: panel.accent
                        large: true
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: headerRow.width - (panel.showColourDot ? 54 : 0)
                               - (!panel.narrowHeader && actionLoader.item ? actionLoader.width + 12 : 0)
                        Text {
                            width: parent.width
                            text: panel.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 18
                            font.bold: true
                            color: AppTheme.ink
                        }
                        Text {
                            visible: panel.subtitle.length > 0
                            width: parent.width
                            text: panel.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            color: AppTheme.textOnTint(panel.accent)
                        }
                    }
                    Item {
                        visible: !panel.narrowHeader
                        width: 12
                        height: 1
                    }
                    Loader {
                        id: actionLoader
                        visible: !panel.narrowHeader
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: panel.narrowHeader ? null : panel.headerAction
                    }
                }
                Loader {
                    visible: panel.narrowHeader && item !== null
                    sourceComponent: panel.narrowHeader ? panel.headerAction : null
                }
                Loader {
                    visible: item !== null
                    width: parent.width
                    sourceComponent: panel.headerExtra
                }
            }
        }

        AppScrollArea {
            id: scroller
            y: header.height
            width: parent.width
            height: parent.height - header.height - footerGate.height
            contentHeight: sectionColumn.implicitHeight
            Column {
                id: sectionColumn
                width: scroller.roomWidth
            }
        }

        MenuEditGate {
            id: footerGate
            y: parent.height - height
            width: parent.width
            height: implicitHeight
            controls: Component {
                Column {
                    width: footerGate.width // qmllint disable unqualified
                    Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
                    Item {
                        width: parent.width
                        height: footerLoader.implicitHeight + 40
                        Loader {
                            id: footerLoader
                            x: 20
                            y: 20
                            width: parent.width - 40
                            sourceComponent: panel.footer // qmllint disable unqualified
                        }
                    }
                }
            }
            trainingNote: Component {
                Column {
                    width: footerGate.width // qmllint disable unqualified
                    Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
                    Item {
                        width: parent.width
                        height: note.implicitHeight + 40
                        MenuLockedInTrainingNote { id: note; x: 20; y: 20 }
                    }
                }
            }
        }
    }
    // The border drawn over the content.
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        border.width: 2
        border.color: panel.accent
    }
}
