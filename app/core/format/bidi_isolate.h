#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quorvel {

// Outside text (a name, a note, an address) set into a sentence or a row of our own: a
// right-to-left name must not pull the words, numbers and times around it into its own order
// ("Order sent for 3 طاولة." read backwards). Text that holds anything right-to-left, or bidi
// controls of its own, is wrapped in FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE (the marks
// are invisible on screen and on paper) after its own controls are dropped, so none of them can
// close the isolate early or reach past it; any other text is returned as it is.
QString isolated(const QString& text);
std::string isolated(std::string_view text);

// True when `text` holds a character that would take part in right-to-left reordering.
bool needsIsolation(const QString& text);

}  // namespace quorvel
