#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace quorvel {

class ProviderContainer;

// "New Category": asks for a name and creates the category through the category notifier (which
// cleans the name and refuses a blank or taken one). A refusal is toasted and the prompt stays
// open with the text. Gives the new category's id, or none when cancelled.
QCoro::Task<std::optional<std::string>> promptNewCategory(QPointer<QQuickItem> context, ProviderContainer* container);

}  // namespace quorvel
