import QtQuick
import Quorvel.Kit

// A thin circular progress arc.
Item {
    id: root
    property real size: 18
    property real stroke: 2
    property color color: AppTheme.teal

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // Made once shown: most spinners (one per action button) wait hidden for work that seldom
    // comes, and a canvas with its animation costs every screen's first frame.
    Loader {
        id: arc
        anchors.fill: parent
        active: root.visible
        sourceComponent: Canvas {
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = root.stroke
                ctx.strokeStyle = root.color
                ctx.lineCap = "round"
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, (Math.min(width, height) - root.stroke) / 2, 0, Math.PI * 1.5)
                ctx.stroke()
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: root.visible // qmllint disable unqualified
            }
        }
    }
    onColorChanged: if (arc.item) (arc.item as Canvas).requestPaint()
}
