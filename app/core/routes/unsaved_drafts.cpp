/*
 * Keeps one has-changes check per kind of draft and uses them to decide whether the router may
 * leave a page. A screen's UnsavedDraftRegistration puts its check into the registry of the
 * container it follows and takes it out again on release. On leaving, leaveQuestionFor names the
 * draft kinds that matter for the path, and leaveUnlessUnsaved asks only if one of them reports
 * changes.
 */
#include "core/routes/unsaved_drafts.h"

namespace quorvel {

void UnsavedDrafts::registerDraft(UnsavedDraft kind, DraftCheck check) { checks_[kind] = std::move(check); }

void UnsavedDrafts::unregisterDraft(UnsavedDraft kind, const DraftCheck& check) {
  auto it = checks_.find(kind);
  // If a newer screen has replaced the entry, the owners differ and the newer check stays. After
  // letGo there is no entry, and the call does nothing.
  if (it != checks_.end() && it->second == check) checks_.erase(it);
}

bool UnsavedDrafts::any(const std::set<UnsavedDraft>& kinds) const {
  for (UnsavedDraft kind : kinds) {
    auto it = checks_.find(kind);
    if (it == checks_.end() || !it->second.hasChanges) continue;
    // A check may unregister itself or another while it runs: copy it first.
    const std::function<bool()> check = it->second.hasChanges;
    if (check()) return true;
  }
  return false;
}

void UnsavedDrafts::letGo() { checks_.clear(); }

const Provider<std::shared_ptr<UnsavedDrafts>> unsavedDraftsProvider{
    "unsavedDraftsProvider", [](Ref&) { return std::make_shared<UnsavedDrafts>(); }, ProviderOptions{.autoDispose = false}};

void UnsavedDraftRegistration::follow(ProviderContainer* container) {
  // With no container drafts_ is empty, so a null argument falls through to the release.
  if (container == container_ && drafts_) return;
  // Runs while drafts_ still points to the old registry, so the check is not left behind there.
  release();
  container_ = container;
  if (!container) return;
  drafts_ = container->read(unsavedDraftsProvider);
  drafts_->registerDraft(kind_, check_);
}

void UnsavedDraftRegistration::release() {
  if (drafts_) drafts_->unregisterDraft(kind_, check_);
  drafts_.reset();
}

std::optional<LeaveQuestion> leaveQuestionFor(const QString& path) {
  if (path == QLatin1String("/menu-management")) {
    return LeaveQuestion{{UnsavedDraft::menuCategory, UnsavedDraft::menuChoice},
                         QStringLiteral("Discard your changes?"),
                         QStringLiteral("The menu has changes that are not saved. This can't be undone."),
                         QStringLiteral("Discard Changes"),
                         QStringLiteral("undo")};
  }
  if (path == QLatin1String("/receipt-layout")) {
    return LeaveQuestion{{UnsavedDraft::receiptLayout},
                         QStringLiteral("Discard unsaved changes?"),
                         QStringLiteral("The receipt layout has unsaved changes. Leave without saving?"),
                         QStringLiteral("Discard"),
                         QStringLiteral("receipt")};
  }
  return std::nullopt;
}

QCoro::Task<bool> leaveUnlessUnsaved(std::shared_ptr<UnsavedDrafts> drafts, LeaveQuestion question,
                                     ConfirmLeave confirm) {
  // No registry counts as nothing unsaved, so leaving is allowed.
  if (!drafts || !drafts->any(question.drafts)) co_return true;
  // With changes present and no way to ask, the answer is to stay.
  if (!confirm) co_return false;
  // The question is moved away only here, after its drafts have been read above.
  auto asking = confirm(std::move(question));
  const bool answer = co_await std::move(asking);
  co_return answer;
}

}  // namespace quorvel
