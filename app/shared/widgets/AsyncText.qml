import QtQuick
import Quorvel.Kit

// One line of text from an asynchronous fact: empty while loading, "Couldn't load <what>".
Text {
    property AsyncFact fact: null
    property string what: ""

    text: fact ? KitRules.asyncText(fact.state, fact.state === AsyncFact.Known ? String(fact.value) : "", what) : ""
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: maximumLineCount > 1 ? Text.Wrap : Text.NoWrap
    color: AppTheme.ink
    font.family: AppTheme.fontFamily
}
