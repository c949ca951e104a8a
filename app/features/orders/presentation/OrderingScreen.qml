import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Orders

// "/order": the menu (search, chips, dish grid) beside the order summary from 820 wide, above
// it below that. Every text and decision comes from OrderingScreenModel.
Item {
    id: screen
    readonly property OrderingScreenModel model: ordering
    readonly property bool wide: ordering.wideAt(width)
    // The layout made: none before the screen has its width, which would build the narrow one
    // only to throw it away. One property, so that no Loader sees a new width with an old `wide`.
    readonly property int layout: width <= 0 ? 0 : ordering.wideAt(width) ? 2 : 1
    // The takeout details dialog's file, given by the page that places this screen.
    property alias takeoutDialog: ordering.takeoutDialog

    OrderingScreenModel { id: ordering }

    AsyncDataView {
        anchors.fill: parent
        fact: ordering.tablesFact
        source: AsyncDataSource.Ledger
        errorTitle: ordering.tablesErrorTitle
        onRetry: ordering.retryTables()
        loaded: Component {
            Item {
                width: screen.width // qmllint disable unqualified
                height: screen.height // qmllint disable unqualified

                // Wide: the menu and the summary side by side, each filling the height.
                Item {
                    visible: screen.layout === 2 // qmllint disable unqualified
                    anchors.fill: parent
                    anchors.margins: 20
                    Loader {
                        active: screen.layout === 2 // qmllint disable unqualified
                        width: parent.width - 380
                        height: parent.height
                        sourceComponent: menuSection // qmllint disable unqualified
                    }
                    Loader {
                        active: screen.layout === 2 // qmllint disable unqualified
                        x: parent.width - 360
                        width: 360
                        height: parent.height
                        sourceComponent: OrderSummaryPanel {
                            model: ordering // qmllint disable unqualified
                            fixedHeight: true
                        }
                    }
                }

                // Narrow: one scrolling column, made only while narrow.
                Loader {
                    active: screen.layout === 1 // qmllint disable unqualified
                    anchors.fill: parent
                    sourceComponent: narrowColumn // qmllint disable unqualified
                }
            }
        }
    }

    Component {
        id: narrowColumn
        AppScrollArea {
            id: column
            contentWidth: width
            contentHeight: stack.height + 32
            Column {
                id: stack
                x: 12
                y: 16
                width: column.width - 24
                spacing: 24
                // As tall as the menu it shows: the page is the one scroll, not a grid inside it.
                Loader {
                    width: parent.width
                    sourceComponent: menuSection // qmllint disable unqualified
                }
                Loader {
                    width: parent.width
                    sourceComponent: OrderSummaryPanel {
                        model: ordering // qmllint disable unqualified
                        fixedHeight: false
                    }
                }
            }
        }
    }

    Component {
        id: menuSection
        Item {
            id: section
            implicitHeight: menuView.y + menuView.implicitHeight
            AppTextField {
                id: search
                width: section.width
                placeholderText: ordering.searchHint // qmllint disable unqualified
                leftPadding: 42
                text: ordering.searchQuery // qmllint disable unqualified
                onTextEdited: ordering.searchQuery = text // qmllint disable unqualified
                AppIcon {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: AppTheme.muted
                }
            }
            AsyncDataView {
                id: menuView
                y: search.height + 16
                width: section.width
                height: section.height - y
                fact: ordering.menuFact // qmllint disable unqualified
                source: AsyncDataSource.Cloud
                errorTitle: ordering.menuErrorTitle // qmllint disable unqualified
                onRetry: ordering.retryMenu() // qmllint disable unqualified
                loaded: menuBody // qmllint disable unqualified
            }
        }
    }

    Component {
        id: menuBody
        Item {
            id: body
            // Narrow, the page scrolls and the grid shows every row; wide, the grid fills the
            // height and scrolls.
            readonly property bool whole: screen.layout === 1 // qmllint disable unqualified
            implicitHeight: grid.visible ? grid.y + grid.contentHeight + grid.topMargin : promptHolder.y + promptHolder.height
            readonly property bool prompt: ordering.body === OrderingScreenModel.AddTableBody // qmllint disable unqualified
                                           || ordering.body === OrderingScreenModel.ChooseTableBody
                                           || ordering.body === OrderingScreenModel.EmptyMenuBody
                                           || ordering.body === OrderingScreenModel.NoFavouritesBody

            Column {
                id: top
                visible: ordering.body !== OrderingScreenModel.AddTableBody // qmllint disable unqualified
                         && ordering.body !== OrderingScreenModel.ChooseTableBody
                width: body.width
                spacing: 12
                Text {
                    visible: ordering.categoriesWarning.length > 0 // qmllint disable unqualified
                    width: parent.width
                    text: ordering.categoriesWarning // qmllint disable unqualified
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: "#991B1B"
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: 3
                    Repeater {
                        model: ordering.chips // qmllint disable unqualified
                        OrderingChip {
                            id: chip
                            faceGradient: chip.kind === 0 ? darkGradient : chip.kind === 1 ? goldGradient // qmllint disable unqualified
                                          : chip.kind === 2 ? orangeGradient : null // qmllint disable unqualified
                            onTapped: ordering.tapChip(chip.key) // qmllint disable unqualified
                        }
                    }
                    Gradient {
                        id: darkGradient
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#111827" }
                        GradientStop { position: 1; color: "#374151" }
                    }
                    Gradient {
                        id: goldGradient
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#F0BC3E" }
                        GradientStop { position: 0.5; color: "#E6A817" }
                        GradientStop { position: 1; color: "#C98E0A" }
                    }
                    Gradient {
                        id: orangeGradient
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#F08348" }
                        GradientStop { position: 0.5; color: "#E0632F" }
                        GradientStop { position: 1; color: "#CC4E21" }
                    }
                }
            }

            GridView {
                id: grid
                // Tiles at most 320 wide with 12 between them.
                readonly property int columns: Math.max(1, Math.ceil(width / (320 + 12)))
                visible: ordering.body === OrderingScreenModel.GridBody // qmllint disable unqualified
                y: top.visible ? top.height + 16 : 0
                width: body.width
                height: body.whole ? contentHeight + topMargin : body.height - y
                interactive: !body.whole
                clip: true
                topMargin: 10
                cellWidth: Math.floor(width / columns)
                cellHeight: 190 + 12
                boundsBehavior: Flickable.StopAtBounds
                model: ordering.dishes // qmllint disable unqualified
                ScrollBar.vertical: AppScrollBar {}
                delegate: Item {
                    required property string dishId
                    required property string name
                    required property real price
                    required property string pill
                    required property color fill
                    required property color textColor
                    required property color pillFill
                    required property bool hasChoices
                    required property bool popular
                    required property bool favourite
                    width: grid.cellWidth // qmllint disable unqualified
                    height: grid.cellHeight // qmllint disable unqualified
                    DishTile {
                        width: parent.width - 12
                        height: 190
                        dishId: parent.dishId
                        name: parent.name
                        price: parent.price
                        pill: parent.pill
                        fill: parent.fill
                        textColor: parent.textColor
                        pillFill: parent.pillFill
                        hasChoices: parent.hasChoices
                        popular: parent.popular
                        favourite: parent.favourite
                        choicesLabel: ordering.texts.choices // qmllint disable unqualified
                        onTapped: function(id) { ordering.tapDish(id) }
                        onHeld: function(id) { ordering.holdDish(id) }
                    }
                }
            }

            // The prompts share one look: a white rounded card, made only while a prompt shows.
            Loader {
                id: promptHolder
                active: ordering.body !== OrderingScreenModel.GridBody // qmllint disable unqualified
                visible: active
                y: top.visible ? top.height + 16 : 0
                width: body.width
                sourceComponent: Rectangle {
                    height: promptColumn.height + 48
                    radius: 20
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.outline
                    Column {
                        id: promptColumn
                        x: 24
                        y: 24
                        width: parent.width - 48
                        spacing: 10
                        AppIcon {
                            visible: ordering.body === OrderingScreenModel.ChooseTableBody // qmllint disable unqualified
                                     || ordering.body === OrderingScreenModel.NoFavouritesBody
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: ordering.body === OrderingScreenModel.NoFavouritesBody ? "star" : "table" // qmllint disable unqualified
                            size: 56
                            color: ordering.body === OrderingScreenModel.NoFavouritesBody ? "#E6A817" : AppTheme.muted // qmllint disable unqualified
                        }
                        Text {
                            width: parent.width
                            text: ordering.promptTitle // qmllint disable unqualified
                            horizontalAlignment: body.prompt && ordering.promptAction.length === 0 ? Text.AlignHCenter : Text.AlignLeft // qmllint disable unqualified
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: body.prompt ? 18 : 15 // qmllint disable unqualified
                            font.weight: body.prompt ? Font.Bold : Font.Normal // qmllint disable unqualified
                            color: body.prompt ? AppTheme.ink : AppTheme.muted // qmllint disable unqualified
                        }
                        Text {
                            visible: text.length > 0
                            width: parent.width
                            text: ordering.promptMessage // qmllint disable unqualified
                            horizontalAlignment: ordering.promptAction.length === 0 ? Text.AlignHCenter : Text.AlignLeft // qmllint disable unqualified
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            color: AppTheme.muted
                        }
                        AppActionBar {
                            visible: ordering.promptAction.length > 0 // qmllint disable unqualified
                            width: parent.width
                            actions: [promptAction]
                        }
                    }
                    AppAction {
                        id: promptAction
                        label: ordering.promptAction // qmllint disable unqualified
                        kind: AppAction.Main
                        handler: function() { ordering.promptPressed() } // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
