#pragma once

#include "core/data/firestore/document_reference.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

class SetUpWrite;

// The name guard of one run of a menu transaction body. A save that may add or rename a category
// or a choice reads settings/menuNames first and, when it does, stamps "updatedAt" on it: of two
// such saves at once only one commits, and the other runs again and sees the first one's name.
class MenuNames {
 public:
  // Reads the guard document through the transaction (its content isn't used).
  static QCoro::Task<MenuNames> read(SetUpWrite& write, cloud::DocumentReference guard);
  // Not read: for saves that neither add nor rename.
  static MenuNames none() { return MenuNames(std::nullopt, false); }
  // Counts as read, without reading: for dry runs.
  static MenuNames planned(cloud::DocumentReference guard) { return MenuNames(std::move(guard), true); }
  // Counts as read and touches nothing: for seeding a new restaurant's menu.
  static MenuNames seed() { return MenuNames(std::nullopt, true); }

  // A StateError unless the guard was read.
  void mayName() const;
  // mayName; then stamps the guard document once per run.
  void named(SetUpWrite& write);

  bool wasRead() const { return read_; }
  bool touched() const { return touched_; }

 private:
  MenuNames(std::optional<cloud::DocumentReference> reference, bool read)
      : reference_(std::move(reference)), read_(read) {}

  std::optional<cloud::DocumentReference> reference_;
  bool read_ = false;
  bool touched_ = false;
};

}  // namespace quorvel
