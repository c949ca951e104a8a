import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// One labelled button of an action bar, in the look of its action's kind. Built on the bare
// template: the styled button's own face and bindings would be made and then replaced below.
T.Button {
    id: button
    required property AppAction appAction
    required property AppActionBarModel barModel
    property int barSize: AppActionBarModel.Regular
    property Item bar: null
    readonly property bool isActionButton: true

    readonly property int kind: appAction ? appAction.kind : AppAction.Action
    readonly property bool filled: kind === AppAction.Main || kind === AppAction.RiskCheck
    readonly property bool spinnerOnly: barModel.busy && barModel.showsSpinnerOnly(appAction)
    // A spinner on the button: a filled button keeps its kind's colour (dimmed), not the grey
    // of a disabled one, so the white spinner and label stay visible.
    readonly property bool working: spinnerOnly || (appAction ? appAction.busy : false)
    readonly property bool workingFill: filled && working
    readonly property int labelSize: barModel.labelSize(barSize)
    readonly property color ink: {
        if (!enabled && !workingFill) return AppTheme.muted
        switch (kind) {
        case AppAction.Main:
        case AppAction.RiskCheck: return "white"
        case AppAction.Action: return AppTheme.teal
        case AppAction.Risky: return AppTheme.risky
        default: return AppTheme.ink
        }
    }

    enabled: appAction ? appAction.hasHandler && !barModel.locked : false
    implicitWidth: (spinnerOnly ? 18 : content.implicitWidth) + leftPadding + rightPadding
    implicitHeight: barModel.minHeight(barSize)
    leftPadding: barModel.horizontalPadding(barSize)
    rightPadding: barModel.horizontalPadding(barSize)
    topPadding: 0
    bottomPadding: 0
    font.family: AppTheme.fontFamily
    font.pixelSize: labelSize > 0 ? labelSize : 14
    font.weight: barModel.boldLabel(barSize) ? Font.Bold : Font.DemiBold
    focusPolicy: Qt.StrongFocus

    onClicked: barModel.press(appAction, bar ? bar : button)
    // The bar draws one focus ring, around the button the keyboard brought focus to: most buttons
    // never show one, and a ring of each button's own cost every bar its making.
    onVisualFocusChanged: (bar as AppActionBar)?.showFocusRing(button, visualFocus)

    // The face is the button's own children, not its content item and background: a control
    // builds those after itself, each by a creator of its own, which every bar paid per button.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: {
            switch (button.kind) {
            case AppAction.Main:
                if (button.enabled) return button.down ? Qt.darker(AppTheme.teal, 1.15) : AppTheme.teal
                return button.workingFill ? AppTheme.busyFill(AppTheme.teal) : AppTheme.outline
            case AppAction.RiskCheck:
                if (button.enabled) return button.down ? Qt.darker(AppTheme.destructive, 1.15) : AppTheme.destructive
                return button.workingFill ? AppTheme.busyFill(AppTheme.destructive) : AppTheme.outline
            case AppAction.Action:
                return button.down ? AppTheme.tintOf(AppTheme.teal) : AppTheme.surface
            default:
                return button.down || button.hovered ? AppTheme.lightPanel : "transparent"
            }
        }
        border.width: button.kind === AppAction.Action ? 1 : 0
        border.color: button.enabled ? AppTheme.teal : AppTheme.outline
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        // The spinner or the icon, made only when shown, through one loader: a bar makes a
        // button per action, and most wait idle, many without an icon. Spinning alone, the
        // button shows nothing else.
        Loader {
            active: button.working || (button.appAction ? button.appAction.icon.length > 0 : false)
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: button.working ? spinner : icon
        }
        Text {
            visible: !button.spinnerOnly
            anchors.verticalCenter: parent.verticalCenter
            text: button.appAction ? button.appAction.label : ""
            textFormat: Text.PlainText
            font: button.font
            color: button.ink
            elide: Text.ElideRight
        }
    }
    Component {
        id: spinner
        AppSpinner { size: 18; color: button.filled ? "white" : AppTheme.teal } // qmllint disable unqualified
    }
    Component {
        id: icon
        AppIcon {
            name: button.appAction ? button.appAction.icon : "" // qmllint disable unqualified
            size: button.barModel.iconSize(button.barSize) // qmllint disable unqualified
            color: button.ink // qmllint disable unqualified
        }
    }
}
