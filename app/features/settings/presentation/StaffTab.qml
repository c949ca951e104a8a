import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// The owner's staff page: account and join code, store hours, roles, team members and the
// invites waiting to be used. Lays itself out by its width.
AppScrollArea {
    id: page
    property Component accountCard: null
    readonly property StaffTabModel model: staff
    readonly property var layout: staff.layoutFor(roomWidth)
    readonly property real mainWidth: layout.twoColumns ? (roomWidth - 24) * 3 / 5 : roomWidth

    contentHeight: Math.max(main.implicitHeight, side.implicitHeight) + 8

    StaffTabModel { id: staff }

    Column {
        id: main
        width: page.mainWidth
        spacing: 20

        Flow {
            width: parent.width
            spacing: 16
            Loader {
                width: page.layout.cardsSideBySide ? (parent.width - 16) / 2 : parent.width
                sourceComponent: page.accountCard
            }
            Rectangle {
                id: joinCard
                width: page.layout.cardsSideBySide ? (parent.width - 16) / 2 : parent.width
                height: joinColumn.implicitHeight + 32
                radius: 20
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.outline
                Column {
                    id: joinColumn
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 10
                    Row {
                        spacing: 8
                        AppIcon { name: "qr_code"; size: 22; color: AppTheme.teal }
                        Text { text: staff.texts.joinTitle; font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold; color: AppTheme.ink }
                    }
                    Text {
                        width: parent.width
                        text: staff.texts.joinNote
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily; font.pixelSize: 13
                        color: AppTheme.muted
                    }
                    Rectangle {
                        visible: staff.hasJoinCode
                        width: parent.width
                        height: 64
                        radius: 14
                        color: AppTheme.lightPanel
                        Text {
                            objectName: "joinCodeText"
                            anchors.verticalCenter: parent.verticalCenter
                            x: 16
                            width: parent.width - 72
                            text: staff.joinCode
                            textFormat: Text.PlainText
                            // The code is read out to staff: it shrinks to stay whole in a narrow column.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 14
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily; font.pixelSize: 26; font.weight: Font.Bold; font.letterSpacing: 4
                            color: AppTheme.teal
                        }
                        ToolButton {
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            ToolTip.visible: hovered
                            ToolTip.text: staff.texts.copy
                            contentItem: AppIcon { name: "content_copy"; size: 20; color: AppTheme.ink }
                            onClicked: staff.copyJoinCode()
                        }
                    }
                    AppActionBar {
                        visible: !staff.hasJoinCode
                        width: parent.width
                        alignment: Qt.AlignLeft
                        actions: [generateAction]
                    }
                }
            }
        }

        Loader {
            active: !page.layout.twoColumns
            visible: active
            width: parent.width
            sourceComponent: hoursCard
        }

        Rectangle {
            width: parent.width
            height: rolesColumn.implicitHeight + 32
            radius: 20
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
            Column {
                id: rolesColumn
                x: 16; y: 16
                width: parent.width - 32
                spacing: 10
                Item {
                    width: parent.width
                    height: Math.max(rolesTitle.implicitHeight, newRoleBar.implicitHeight)
                    Text {
                        id: rolesTitle
                        anchors.verticalCenter: parent.verticalCenter
                        text: staff.texts.rolesTitle
                        font.family: AppTheme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
                        color: AppTheme.ink
                    }
                    AppActionBar {
                        id: newRoleBar
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - rolesTitle.implicitWidth - 12)
                        size: AppActionBarModel.Compact
                        actions: [newRoleAction]
                    }
                }
                Text {
                    width: parent.width
                    text: staff.texts.rolesNote
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.muted
                }
                AsyncDataView {
                    width: parent.width
                    fact: staff.roles
                    source: AsyncDataSource.Cloud
                    errorTitle: staff.texts.rolesFailed
                    onRetry: staff.retryRoles()
                    loaded: Component {
                        Flow {
                            width: rolesColumn.width // qmllint disable unqualified
                            spacing: 10
                            Repeater {
                                model: staff.roles.value // qmllint disable unqualified
                                delegate: Rectangle {
                                    id: roleCard
                                    required property var modelData
                                    width: 150
                                    height: roleTexts.implicitHeight + 20
                                    radius: 14
                                    color: AppTheme.lightPanel
                                    Column {
                                        id: roleTexts
                                        x: 12; y: 10
                                        width: parent.width - 24 - editButton.width
                                        spacing: 2
                                        Text {
                                            width: parent.width
                                            text: roleCard.modelData.name
                                            textFormat: Text.PlainText
                                            // The role card is 150 wide: a longer name is cut.
                                            readonly property bool elideAllowed: true
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold
                                            color: AppTheme.ink
                                        }
                                        Text {
                                            width: parent.width
                                            text: roleCard.modelData.summary
                                            wrapMode: Text.Wrap
                                            font.family: AppTheme.fontFamily; font.pixelSize: 12
                                            color: AppTheme.muted
                                        }
                                    }
                                    ToolButton {
                                        id: editButton
                                        width: 32; height: 32
                                        anchors.right: parent.right
                                        anchors.rightMargin: 4
                                        anchors.verticalCenter: parent.verticalCenter
                                        ToolTip.visible: hovered
                                        ToolTip.text: staff.texts.edit // qmllint disable unqualified
                                        contentItem: AppIcon { name: "edit"; size: 18; color: AppTheme.ink }
                                        onClicked: staff.editRole(roleCard.modelData.id) // qmllint disable unqualified
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(teamTitle.implicitHeight, inviteBar.implicitHeight)
            ToolTip.visible: inviteHover.hovered && staff.inviteTooltip.length > 0
            ToolTip.text: staff.inviteTooltip
            HoverHandler { id: inviteHover }
            Text {
                id: teamTitle
                anchors.verticalCenter: parent.verticalCenter
                text: staff.texts.teamTitle
                font.family: AppTheme.fontFamily; font.pixelSize: 18; font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            AppActionBar {
                id: inviteBar
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - teamTitle.implicitWidth - 12)
                size: AppActionBarModel.Compact
                actions: [inviteAction]
            }
        }

        AsyncDataView {
            width: parent.width
            fact: staff.members
            source: AsyncDataSource.Cloud
            errorTitle: staff.texts.membersFailed
            onRetry: staff.retryMembers()
            loaded: Component {
                Column {
                    width: main.width // qmllint disable unqualified
                    spacing: 8
                    Rectangle {
                        visible: staff.members.value.length === 0 // qmllint disable unqualified
                        width: parent.width
                        height: visible ? 56 : 0
                        radius: 14
                        color: "transparent"
                        border.width: 1
                        border.color: AppTheme.outline
                        Text {
                            anchors.centerIn: parent
                            text: staff.texts.noMembers // qmllint disable unqualified
                            font.family: AppTheme.fontFamily; font.pixelSize: 14
                            color: AppTheme.muted
                        }
                    }
                    Repeater {
                        model: staff.members.value // qmllint disable unqualified
                        delegate: StaffMemberRow {
                            required property var modelData
                            width: main.width // qmllint disable unqualified
                            row: modelData
                            accountLabel: staff.texts.account // qmllint disable unqualified
                            onActionPicked: function(action) { staff.memberAction(modelData.uid, action) }
                            onChipPressed: staff.changeRole(modelData.uid) // qmllint disable unqualified
                        }
                    }
                }
            }
        }

        Column {
            visible: staff.pending.shown
            width: parent.width
            spacing: 8
            Text {
                text: staff.pending.heading
                font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                visible: staff.pending.errorText.length > 0
                width: parent.width
                text: staff.pending.errorText
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily; font.pixelSize: 14
                color: AppTheme.risky
            }
            AppActionBar {
                visible: staff.pending.errorText.length > 0
                width: parent.width
                size: AppActionBarModel.Compact
                alignment: Qt.AlignLeft
                actions: [retryInvitesAction]
            }
            Repeater {
                model: staff.pending.rows
                delegate: Rectangle {
                    id: inviteRow
                    required property string code
                    required property string who
                    required property string line
                    width: main.width // qmllint disable unqualified
                    height: 60
                    radius: 14
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.outline
                    AppIcon { x: 14; anchors.verticalCenter: parent.verticalCenter; name: "mail"; size: 20; color: AppTheme.muted }
                    Column {
                        x: 46
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 46 - 52
                        Text {
                            width: parent.width
                            text: inviteRow.who
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold
                            color: AppTheme.ink
                        }
                        Text {
                            width: parent.width
                            text: inviteRow.line
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: AppTheme.fontFamily; font.pixelSize: 12
                            color: AppTheme.muted
                        }
                    }
                    ToolButton {
                        id: inviteMenuButton
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.visible: hovered && !inviteMenu.visible
                        ToolTip.text: staff.texts.inviteMenu // qmllint disable unqualified
                        contentItem: AppIcon { name: "more_vert"; size: 20; color: AppTheme.ink }
                        onClicked: inviteMenu.open()
                        AppMenu {
                            id: inviteMenu
                            x: inviteMenuButton.width - width
                            y: inviteMenuButton.height
                            AppMenuItem {
                                enabled: staff.hasJoinCode // qmllint disable unqualified
                                height: staff.hasJoinCode ? implicitHeight : 0 // qmllint disable unqualified
                                text: staff.texts.showCode // qmllint disable unqualified
                                onTriggered: staff.showInviteCodes(inviteRow.code) // qmllint disable unqualified
                            }
                            AppMenuItem {
                                text: staff.texts.cancelInvite // qmllint disable unqualified
                                detail: staff.texts.cancelInviteLine // qmllint disable unqualified
                                onTriggered: staff.cancelInvite(inviteRow.code) // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: side
        active: page.layout.twoColumns
        visible: active
        x: page.mainWidth + 24
        width: page.width - page.mainWidth - 24
        sourceComponent: hoursCard
    }

    Component {
        id: hoursCard
        StoreHoursCard {}
    }
    AppAction { id: retryInvitesAction; label: staff.texts.tryAgain; icon: "refresh"; kind: AppAction.Action; handler: function() { staff.retryInvites() } }

    AppAction { id: generateAction; label: staff.generateLabel; icon: "refresh"; kind: AppAction.Action; handler: staff.generating ? null : function() { staff.generateJoinCode() } }
    AppAction { id: newRoleAction; label: staff.texts.newRole; icon: "add"; kind: AppAction.Action; handler: function() { staff.editRole("") } }
    AppAction { id: inviteAction; label: staff.texts.invite; icon: "person_add"; kind: AppAction.Main; handler: staff.canInvite ? function() { staff.invite() } : null }
}
