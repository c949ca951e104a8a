/*
 * Reads the name guard into the transaction and stamps it at most once per run.
 */
#include "features/menu/data/menu_names.h"

#include "core/data/firestore/set_up_write.h"
#include "core/errors/exceptions.h"

namespace quorvel {

QCoro::Task<MenuNames> MenuNames::read(SetUpWrite& write, cloud::DocumentReference guard) {
  auto reading = write.read(guard);
  co_await reading;
  co_return MenuNames(std::move(guard), true);
}

void MenuNames::mayName() const {
  if (!read_)
    throw StateError("a save that adds or renames a category or a choice reads the name guard first (MenuNames.read)");
}

void MenuNames::named(SetUpWrite& write) {
  mayName();
  // A seed() guard gets past mayName but has no reference, so nothing is written; further names in
  // the same run add no second stamp.
  if (!reference_ || touched_) return;
  touched_ = true;
  write.merge(*reference_, cloud::ValueMap{{"updatedAt", cloud::FieldValue::serverTimestamp()}});
}

}  // namespace quorvel
