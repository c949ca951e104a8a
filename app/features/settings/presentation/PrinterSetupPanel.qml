import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// The "Printer Setup" dialog's content: this device's printing switch, then the restaurant's
// printers with Remove, Edit and Test, and the way to add one. PrinterSetupPanelModel decides.
Item {
    id: panel
    readonly property PrinterSetupPanelModel model: panelModel
    implicitWidth: 720
    implicitHeight: column.implicitHeight

    PrinterSetupPanelModel { id: panelModel }

    AppAction {
        id: addAction
        objectName: "addPrinterAction"
        label: panelModel.texts.addPrinter
        icon: "add"
        handler: function() { panelModel.addPrinter() }
    }

    Column {
        id: column
        width: panel.width
        spacing: 14

        // The printing switch.
        Rectangle {
            objectName: "printingSwitchCard"
            width: column.width
            height: switchRow.implicitHeight + 28
            radius: 16
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
            Row {
                id: switchRow
                x: 14; y: 14
                width: parent.width - 28
                spacing: 12
                Rectangle {
                    width: 40; height: 40; radius: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: panelModel.switchOn ? AppTheme.overWhite(AppTheme.teal, 0.12) : AppTheme.overWhite(AppTheme.risky, 0.12)
                    AppIcon {
                        anchors.centerIn: parent
                        name: panelModel.switchOn ? "print" : "print_disabled"
                        size: 22
                        color: panelModel.switchOn ? AppTheme.teal : AppTheme.risky
                    }
                }
                Column {
                    width: parent.width - 40 - switchControl.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text { text: panelModel.texts.printing; font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold; color: AppTheme.ink }
                    Text {
                        width: parent.width
                        text: panelModel.switchStatus
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.muted
                    }
                }
                Switch {
                    id: switchControl
                    objectName: "printingSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: panelModel.switchMovable
                    checked: panelModel.switchOn
                    onToggled: panelModel.setPrintingEnabled(checked)
                }
            }
        }

        // The printers.
        Rectangle {
            width: column.width
            height: printersColumn.implicitHeight + 28
            radius: 16
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
            Column {
                id: printersColumn
                x: 14; y: 14
                width: parent.width - 28
                spacing: 10
                Text { text: panelModel.texts.connectedPrinters; font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold; color: AppTheme.ink }
                Text { width: parent.width; text: panelModel.texts.connectedPrintersHint; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted }
                AsyncDataView {
                    width: parent.width
                    height: implicitHeight
                    fact: panelModel.printersFact
                    source: AsyncDataSource.Cloud
                    errorTitle: panelModel.texts.couldntLoadPrinters
                    onRetry: panelModel.retry()
                    loaded: Component {
                        Column {
                            width: printersColumn.width // qmllint disable unqualified
                            spacing: 10
                            Rectangle {
                                objectName: "noPrinters"
                                visible: panelModel.empty // qmllint disable unqualified
                                width: parent.width
                                height: visible ? emptyColumn.implicitHeight + 32 : 0
                                radius: 12
                                color: AppTheme.lightPanel
                                Column {
                                    id: emptyColumn
                                    x: 16; y: 16
                                    width: parent.width - 32
                                    spacing: 6
                                    Text { text: panelModel.texts.noPrintersSavedYet; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold; color: AppTheme.ink } // qmllint disable unqualified
                                    Text { width: parent.width; text: panelModel.texts.connectPrinterHint; wrapMode: Text.Wrap; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.muted } // qmllint disable unqualified
                                    AppActionBar { alignment: Qt.AlignLeft; width: parent.width; actions: [addAction] } // qmllint disable unqualified
                                }
                            }
                            Repeater {
                                model: panelModel.rows // qmllint disable unqualified
                                delegate: Rectangle {
                                    id: row
                                    required property string name
                                    required property string icon
                                    required property string pill
                                    required property bool pillOn
                                    required property string detail
                                    required property var tags
                                    required property string removeMessage
                                    required property int index
                                    objectName: "printerRow"
                                    width: printersColumn.width // qmllint disable unqualified
                                    height: rowColumn.implicitHeight + 24
                                    radius: 12
                                    color: AppTheme.surface
                                    border.width: 1
                                    border.color: AppTheme.outline
                                    AppAction {
                                        id: removeAction
                                        label: panelModel.removeLabel // qmllint disable unqualified
                                        icon: "delete"
                                        kind: AppAction.Risky
                                        risk: AppRiskConfirm {
                                            title: panelModel.removeTitle // qmllint disable unqualified
                                            message: row.removeMessage
                                            confirmLabel: panelModel.removeLabel // qmllint disable unqualified
                                            icon: "delete"
                                        }
                                        onConfirmed: panelModel.removeConfirmed(row.index) // qmllint disable unqualified
                                    }
                                    AppAction { id: editAction; label: panelModel.texts.edit; icon: "edit"; handler: function() { panelModel.editPrinter(row.index) } } // qmllint disable unqualified
                                    AppAction { id: testAction; label: panelModel.texts.test; icon: "print"; handler: function() { panelModel.testPrinter(row.index) } } // qmllint disable unqualified
                                    Column {
                                        id: rowColumn
                                        x: 12; y: 12
                                        width: parent.width - 24
                                        spacing: 6
                                        Row {
                                            width: parent.width
                                            spacing: 10
                                            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: row.icon; size: 22; color: AppTheme.ink }
                                            Text {
                                                width: Math.min(implicitWidth, parent.width - 32 - pill.width - 20)
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: row.name
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                font.family: AppTheme.fontFamily
                                                font.pixelSize: 15
                                                font.weight: Font.Bold
                                                color: AppTheme.ink
                                            }
                                            Rectangle {
                                                id: pill
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: pillText.implicitWidth + 16
                                                height: pillText.implicitHeight + 6
                                                radius: height / 2
                                                color: row.pillOn ? AppTheme.overWhite(AppTheme.teal, 0.14) : AppTheme.lightPanel
                                                Text {
                                                    id: pillText
                                                    anchors.centerIn: parent
                                                    text: row.pill
                                                    font.family: AppTheme.fontFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.DemiBold
                                                    color: row.pillOn ? AppTheme.teal : AppTheme.muted
                                                }
                                            }
                                        }
                                        Text {
                                            width: parent.width
                                            text: row.detail
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 13
                                            color: AppTheme.muted
                                        }
                                        Flow {
                                            width: parent.width
                                            spacing: 6
                                            Repeater {
                                                model: row.tags
                                                delegate: Rectangle {
                                                    required property string modelData
                                                    width: tagText.implicitWidth + 14
                                                    height: tagText.implicitHeight + 6
                                                    radius: height / 2
                                                    color: "transparent"
                                                    border.width: 1
                                                    border.color: AppTheme.outline
                                                    Text {
                                                        id: tagText
                                                        anchors.centerIn: parent
                                                        text: parent.modelData
                                                        font.family: AppTheme.fontFamily
                                                        font.pixelSize: 12
                                                        font.weight: Font.DemiBold
                                                        color: AppTheme.muted
                                                    }
                                                }
                                            }
                                        }
                                        AppActionBar {
                                            width: parent.width
                                            size: AppActionBarModel.Compact
                                            actions: [removeAction, editAction, testAction]
                                        }
                                    }
                                }
                            }
                            AppActionBar {
                                visible: !panelModel.empty // qmllint disable unqualified
                                width: parent.width
                                actions: [addAction] // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
    }
}
