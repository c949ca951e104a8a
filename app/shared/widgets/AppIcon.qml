import QtQuick

// A small named icon drawn from symbol glyphs, so the kit needs no icon font.
Text {
    id: root
    property string name: ""
    property real size: 18

    readonly property var glyphs: ({
        "error": "!", "check": "\u2713", "info": "i", "refresh": "\u21bb", "cloud_off": "\u2601",
        "storage": "\u25a4", "sparkle": "\u2726", "logout": "\u2192", "delete": "\u2715",
        "warning": "\u26a0", "hourglass": "\u25c8", "storefront": "\u2302", "add": "+", "remove": "\u2212",
        "mail": "\u2709", "edit": "\u270e", "print": "\u25a8", "close": "\u2715", "lock": "\u25a5",
        "receipt": "\u2630", "table": "\u25a6", "cash": "\u00a3", "person": "\u263a", "bag": "\u25a3",
        "card": "\u25ad", "chart": "\u2197", "time": "\u25f7", "sun": "\u2600", "update": "\u21e9"
    })
    // Outlined status icons sit in a ring, as the toasts show them.
    readonly property bool ringed: name === "error" || name === "check" || name === "info"

    text: glyphs[name] !== undefined ? glyphs[name] : (name.length > 0 ? name.charAt(0).toUpperCase() : "")
    textFormat: Text.PlainText
    font.family: "DejaVu Sans"
    font.pixelSize: ringed ? size * 0.6 : size * 0.9
    font.bold: ringed
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter

    Rectangle {
        visible: root.ringed
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1.5, root.size / 12)
        border.color: root.color
    }
}
