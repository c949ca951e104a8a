import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Auth
import Quorvel.Update
import Quorvel.Settings

// The Settings page: the General tab for everyone, and a Business tab for the owner (the staff
// page) and for members who may change the settings (the account card alone).
Item {
    id: screen
    property AppRouter router: null
    // The print queue's panel beside the General tab's cards, handed in by the page above: the
    // print queue sits above settings.
    property Component printQueuePanel: null
    readonly property SettingsScreenModel model: screenModel
    property alias tabIndex: tabs.currentIndex

    SettingsScreenModel { id: screenModel }

    component SettingsTabButton: TabButton {
        id: tabButton
        width: implicitWidth + 24
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        contentItem: Text {
            text: tabButton.text
            font: tabButton.font
            color: tabButton.checked ? AppTheme.teal : AppTheme.muted
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {
            Rectangle {
                visible: tabButton.checked
                anchors.bottom: parent.bottom
                width: parent.width
                height: 3
                radius: 1.5
                color: AppTheme.teal
            }
        }
    }

    component EntryCard: Rectangle {
        id: entry
        property string icon: ""
        property string title: ""
        property string subtitle: ""
        property bool danger: false
        signal pressed()
        implicitHeight: Math.max(76, entryTexts.implicitHeight + 28)
        radius: 20
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.outline
        Rectangle {
            id: entryTile
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44; height: 44
            radius: 12
            color: entry.danger ? AppTheme.dangerIconSurface : AppTheme.actionIconSurface
            AppIcon { anchors.centerIn: parent; name: entry.icon; size: 22; color: entry.danger ? AppTheme.risky : AppTheme.iconTileInk }
        }
        Column {
            id: entryTexts
            x: entryTile.x + entryTile.width + 14
            width: entry.width - x - 44
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: entry.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold
                color: entry.danger ? AppTheme.risky : AppTheme.ink
            }
            Text {
                width: parent.width
                text: entry.subtitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                color: AppTheme.muted
            }
        }
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"; size: 22; color: AppTheme.muted
        }
        TapHandler { onTapped: entry.pressed() }
    }

    component PrinterCard: Rectangle {
        id: printerCard
        required property SettingsScreenModel settings
        implicitHeight: printerColumn.implicitHeight + 32
        radius: 20
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.outline
        Column {
            id: printerColumn
            x: 16; y: 16
            width: printerCard.width - 32
            spacing: 10
            Item {
                width: parent.width
                height: 40
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "print"; size: 22; color: AppTheme.teal }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: printerCard.settings.texts.printerTitle
                        font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
                        color: AppTheme.ink
                    }
                }
                PermissionGate {
                    permission: "printersWrite"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    ToolButton {
                        objectName: "managePrinters"
                        ToolTip.visible: hovered
                        ToolTip.text: printerCard.settings.texts.managePrinters
                        contentItem: AppIcon { name: "settings"; size: 20; color: AppTheme.ink }
                        onClicked: printerCard.settings.managePrinters()
                    }
                }
            }
            AsyncDataView {
                width: parent.width
                fact: printerCard.settings.printers
                source: AsyncDataSource.Cloud
                errorTitle: printerCard.settings.texts.printersFailed
                onRetry: printerCard.settings.retryPrinters()
                loaded: Component {
                    Column {
                        width: printerColumn.width // qmllint disable unqualified
                        spacing: 8
                        Repeater {
                            model: printerCard.settings.printers.value // qmllint disable unqualified
                            delegate: Item {
                                id: statusRow
                                required property var modelData
                                width: parent ? parent.width : 0
                                height: 44
                                AppIcon { id: rowIcon; anchors.verticalCenter: parent.verticalCenter; name: "print"; size: 20; color: AppTheme.muted }
                                Column {
                                    x: rowIcon.width + 10
                                    width: parent.width - x - badge.width - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        width: parent.width
                                        text: statusRow.modelData.title
                                        elide: Text.ElideRight
                                        font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                                        color: AppTheme.ink
                                    }
                                    Text {
                                        width: parent.width
                                        text: statusRow.modelData.detail
                                        elide: Text.ElideRight
                                        font.family: AppTheme.fontFamily; font.pixelSize: 12
                                        color: AppTheme.muted
                                    }
                                }
                                Rectangle {
                                    id: badge
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: badgeText.implicitWidth + 20
                                    height: 26
                                    radius: 13
                                    color: statusRow.modelData.fill
                                    Text {
                                        id: badgeText
                                        anchors.centerIn: parent
                                        text: statusRow.modelData.badge
                                        font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                                        color: statusRow.modelData.colour
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: generalCards
        Column {
            spacing: 24
            PrinterCard { width: parent.width; settings: screenModel } // qmllint disable unqualified
            EntryCard {
                visible: screenModel.receiptLayoutCard // qmllint disable unqualified
                width: parent.width
                icon: "receipt"
                title: screenModel.texts.receiptTitle // qmllint disable unqualified
                subtitle: screenModel.texts.receiptLine // qmllint disable unqualified
                onPressed: screenModel.openReceiptLayout(screen.router) // qmllint disable unqualified
            }
            AppUpdateCard { width: parent.width }
            EntryCard {
                width: parent.width
                icon: "gavel"
                title: screenModel.texts.legalTitle // qmllint disable unqualified
                subtitle: screenModel.texts.legalLine // qmllint disable unqualified
                onPressed: screenModel.openLegal(screen.router) // qmllint disable unqualified
            }
            EntryCard {
                width: parent.width
                icon: "logout"
                danger: true
                title: screenModel.texts.signOutTitle // qmllint disable unqualified
                subtitle: screenModel.texts.signOutLine // qmllint disable unqualified
                onPressed: screenModel.signOut() // qmllint disable unqualified
            }
        }
    }

    Component {
        id: wideGeneral
        Item {
            Loader {
                id: widePanel
                width: (parent.width - 24) * 3 / 5
                height: parent.height
                sourceComponent: screen.printQueuePanel // qmllint disable unqualified
            }
            AppScrollArea {
                x: widePanel.width + 24
                width: parent.width - x
                height: parent.height
                contentHeight: wideCards.height
                Loader {
                    id: wideCards
                    width: parent.width
                    sourceComponent: generalCards // qmllint disable unqualified
                }
            }
        }
    }

    Component {
        id: narrowGeneral
        AppScrollArea {
            contentHeight: narrowColumn.implicitHeight
            Column {
                id: narrowColumn
                width: parent.width
                spacing: 24
                Loader {
                    width: parent.width
                    height: 480
                    sourceComponent: screen.printQueuePanel // qmllint disable unqualified
                }
                Loader {
                    width: parent.width
                    sourceComponent: generalCards // qmllint disable unqualified
                }
            }
        }
    }

    Component {
        id: generalTab
        Item {
            id: general
            readonly property bool wide: screenModel.wide(width) // qmllint disable unqualified
            Loader {
                anchors.fill: parent
                sourceComponent: general.wide ? wideGeneral : narrowGeneral // qmllint disable unqualified
            }
        }
    }

    Component {
        id: accountCardComponent
        BusinessAccountCard { settings: screenModel } // qmllint disable unqualified
    }

    Component {
        id: businessTab
        Loader {
            sourceComponent: screenModel.staffPage ? staffPage : accountOnly // qmllint disable unqualified
            Component {
                id: staffPage
                StaffTab { accountCard: accountCardComponent } // qmllint disable unqualified
            }
            Component {
                id: accountOnly
                AppScrollArea {
                    contentHeight: onlyCard.implicitHeight
                    BusinessAccountCard { id: onlyCard; width: parent.width; settings: screenModel } // qmllint disable unqualified
                }
            }
        }
    }

    TabBar {
        id: tabs
        objectName: "settingsTabs"
        visible: screenModel.businessTab
        x: 24; y: 16
        height: visible ? implicitHeight : 0
        width: Math.min(implicitWidth, screen.width - 48)
        background: Item {}
        SettingsTabButton { text: screenModel.texts.general }
        SettingsTabButton { text: screenModel.texts.business }
    }

    Loader {
        objectName: "settingsTabPage"
        x: 24
        y: screenModel.businessTab ? tabs.y + tabs.height + 16 : 24
        width: screen.width - 48
        height: screen.height - y - 24
        sourceComponent: screenModel.businessTab && tabs.currentIndex === 1 ? businessTab : generalTab
    }
}
