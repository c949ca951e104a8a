#pragma once

// The registry of screens that hold unsaved edits, and the router's questions before leaving
// them. Forced moves (sign-out, a due Cash Out, a lost permission) let every draft go first, so
// no question is asked.

#include "core/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace quorvel {

enum class UnsavedDraft { menuCategory, menuChoice, receiptLayout };

// A screen's has-changes check. Two checks are equal when they belong to the same screen
// instance, so an older instance's tear-down cannot remove a newer one's registration.
struct DraftCheck {
  const void* owner = nullptr;
  std::function<bool()> hasChanges;
  bool operator==(const DraftCheck& other) const { return owner == other.owner; }
};

class UnsavedDrafts {
 public:
  // Stores the check for the kind, replacing any earlier one.
  void registerDraft(UnsavedDraft kind, DraftCheck check);
  // Removes the kind's entry only when the stored check equals `check`.
  void unregisterDraft(UnsavedDraft kind, const DraftCheck& check);
  // Whether one of the kinds has a check that says it holds changes; a kind without one is clean.
  bool any(const std::set<UnsavedDraft>& kinds) const;
  // Empties the registry without telling the screens.
  void letGo();

 private:
  std::map<UnsavedDraft, DraftCheck> checks_;
};

// One registry per container, kept while unwatched; a new container starts with an empty one.
extern const Provider<std::shared_ptr<UnsavedDrafts>> unsavedDraftsProvider;

// A screen's check kept in the registry of the container the screen follows: moved when the
// screen follows another container, removed when the screen goes.
class UnsavedDraftRegistration {
 public:
  UnsavedDraftRegistration(UnsavedDraft kind, DraftCheck check) : kind_(kind), check_(std::move(check)) {}
  ~UnsavedDraftRegistration() { release(); }
  UnsavedDraftRegistration(const UnsavedDraftRegistration&) = delete;
  UnsavedDraftRegistration& operator=(const UnsavedDraftRegistration&) = delete;

  // Registered in `container`'s registry; none: registered nowhere.
  void follow(ProviderContainer* container);

 private:
  void release();
  UnsavedDraft kind_;
  DraftCheck check_;
  ProviderContainer* container_ = nullptr;
  std::shared_ptr<UnsavedDrafts> drafts_;
};

// The question a guarded route asks before it is left with unsaved changes.
struct LeaveQuestion {
  std::set<UnsavedDraft> drafts;
  QString title;
  QString message;
  QString confirmLabel;
  QString icon;
  bool operator==(const LeaveQuestion&) const = default;
};

// The guard of a route, or none: "/menu-management" and "/receipt-layout".
std::optional<LeaveQuestion> leaveQuestionFor(const QString& path);

// Asks a risky confirmation; yes only when its confirm button was pressed.
using ConfirmLeave = std::function<QCoro::Task<bool>(LeaveQuestion)>;

// May the router leave: yes at once when none of the question's drafts holds changes, else the
// person's answer.
QCoro::Task<bool> leaveUnlessUnsaved(std::shared_ptr<UnsavedDrafts> drafts, LeaveQuestion question,
                                     ConfirmLeave confirm);

}  // namespace quorvel
