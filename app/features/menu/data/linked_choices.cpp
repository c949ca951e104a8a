#include "features/menu/data/linked_choices.h"

#include "core/data/firestore/tolerant_parse.h"
#include "features/menu/data/linked_reads.h"
#include "features/menu/models/menu_choice.h"

namespace quorvel {

QCoro::Task<LinkedChoices> LinkedChoices::read(SetUpWrite& write, cloud::CollectionReference collection,
                                               std::vector<std::string> ids) {
  auto reading = menu_reads::readAll(write, collection, menu_reads::withoutRepeats(ids));
  const auto stored = co_await reading;
  Entries entries;
  for (const auto& [id, document] : stored) {
    if (!document.exists) continue;
    auto parsed = cloud::parseEach(
        {cloud::DocumentEntry{document.data.value_or(cloud::ValueMap{}), id}},
        [](const std::string&, const cloud::ValueMap& data) { return MenuChoice::fromMap(data).answers; },
        "menu choices");
    entries[id] = parsed.empty() ? std::nullopt : std::optional<std::vector<ChoiceAnswer>>(std::move(parsed.front()));
  }
  co_return LinkedChoices(std::move(collection), std::move(entries));
}

}  // namespace quorvel
