/*
 * Reads a restaurant's stored import drafts from Firestore, trims the surplus and flags the one
 * that was used. fetchEntries reads the newest documents, turns them into entries through entryOf,
 * and hands the ids past the display limit to a detached prune. Reads go straight to the client,
 * while both writes go through the OnlineWriter as bodies. An unreadable document or a failed
 * write is reported and kept from the caller, but a failed read is passed on.
 */
#include "features/menu_import/data/menu_import_history_repository.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

namespace quorvel {
namespace {

const QString kHistoryContext = QStringLiteral("menu import history");

// A name that isn't text is kept in its described form rather than dropped, so the list keeps its
// length and order.
std::string fileNameText(const cloud::Value& value) {
  if (const std::string* text = value.textOrNull()) return *text;
  return value.describe();
}

// Throws on a bad createdAt or sourceFileNames, which entryOf catches. A missing or unknown
// sourceType reads as photo, and missing file names give an empty list.
MenuImportDraftHistoryEntry readHistoryEntry(const std::string& id, const cloud::ValueMap& data) {
  const cloud::Value* createdAt = data.find("createdAt");
  if (!createdAt || !createdAt->isTimestamp()) throw MissingFieldException("createdAt");
  MenuImportDraftHistoryEntry entry;
  entry.draftId = id;
  entry.createdAt = createdAt->asTimestamp();
  const cloud::Value* sourceType = data.find("sourceType");
  entry.sourceType = sourceType && sourceType->textOrNull() && *sourceType->textOrNull() == "pdf"
                         ? MenuImportSourceType::pdf
                         : MenuImportSourceType::photo;
  if (const cloud::Value* names = data.find("sourceFileNames")) {
    const cloud::ValueArray* list = names->arrayOrNull();
    if (!list) throw MissingFieldException("sourceFileNames", "not a list");
    for (const auto& name : *list) entry.sourceFileNames.push_back(fileNameText(name));
  }
  // The pointer is used unchecked because entryOf has already made sure that the draft is there
  // and is a map.
  entry.draft = MenuImportDraft::fromMap(data.find("draft")->asMap());
  return entry;
}

// Write bodies are plain functions taking their inputs by value: a coroutine lambda's captures
// would be gone once the writer drops the lambda.
QCoro::Task<void> removeDraftsBody(SetUpWrite& write, cloud::CollectionReference drafts, std::vector<std::string> ids) {
  for (const auto& id : ids) write.remove(drafts.doc(id));
  co_return;
}

QCoro::Task<void> markImportedBody(SetUpWrite& write, cloud::DocumentReference document) {
  write.change(document, cloud::ValueMap{{"status", "imported"}, {"importedAt", cloud::FieldValue::serverTimestamp()}});
  co_return;
}

// Catches everything itself: fetchEntries drops the task, so no one would hear of an exception.
QCoro::Task<void> pruneHistory(std::shared_ptr<OnlineWriter> writer, cloud::CollectionReference drafts,
                               std::vector<std::string> ids) {
  try {
    OnlineWriter::Body body = [drafts, ids](SetUpWrite& write) { return removeDraftsBody(write, drafts, ids); };
    co_await writer->saveVoid(std::move(body));
  } catch (...) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("menu import prune"));
  }
}

}  // namespace

MenuImportHistoryRepository::MenuImportHistoryRepository(std::string businessId,
                                                         std::shared_ptr<cloud::CloudClient> client,
                                                         std::shared_ptr<OnlineWriter> writer)
    : businessId_(std::move(businessId)), client_(std::move(client)), writer_(std::move(writer)) {}

std::optional<MenuImportDraftHistoryEntry> MenuImportHistoryRepository::entryOf(
    const cloud::DocumentSnapshot& document) {
  if (!document.data()) return std::nullopt;
  const cloud::ValueMap& data = *document.data();
  // Both early returns stand before the try, so these documents are passed over without a report.
  if (const cloud::Value* tooLarge = data.find("draftTooLarge"); tooLarge && tooLarge->isBool() && tooLarge->asBool())
    return std::nullopt;
  if (const cloud::Value* draft = data.find("draft"); !draft || !draft->isMap()) return std::nullopt;
  try {
    return readHistoryEntry(document.id(), data);
  } catch (...) {
    ErrorReporter::report(std::current_exception(), QString(), kHistoryContext);
    return std::nullopt;
  }
}

QCoro::Task<std::vector<MenuImportDraftHistoryEntry>> MenuImportHistoryRepository::fetchEntries() const {
  // Without a restaurant there is no collection to read, so the answer is an empty list and not an
  // error.
  if (businessId_.empty()) co_return std::vector<MenuImportDraftHistoryEntry>{};
  const cloud::CollectionReference drafts = cloud::FirestoreBusinessPaths(client_).menuImportDrafts(businessId_);
  const cloud::QuerySnapshot snapshot = co_await drafts.orderBy("createdAt", true).limit(kRead).get();
  std::vector<MenuImportDraftHistoryEntry> entries;
  std::vector<std::string> older;
  const auto& documents = snapshot.documents();
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // The position among the documents decides, not the number of entries built. With 13
    // documents, those at 10, 11 and 12 are pruned; if the one at 3 is unreadable, 9 entries come
    // back and none moves up to replace it.
    if (i >= kShown) {
      older.push_back(documents[i].id());
    } else if (auto entry = entryOf(documents[i])) {
      entries.push_back(std::move(*entry));
    }
  }
  // A QCoro task starts at once and runs on after its handle is gone, so the entries are returned
  // without waiting for the deletes.
  if (!older.empty()) auto pruning = pruneHistory(writer_, drafts, std::move(older));
  co_return entries;
}

QCoro::Task<void> MenuImportHistoryRepository::markImported(std::string draftId) const {
  // This copy keeps the writer alive across the co_await; no member is read after that point.
  const std::shared_ptr<OnlineWriter> writer = writer_;
  try {
    // Thrown inside the try, so an empty restaurant id is reported just as a failed write is.
    if (businessId_.empty()) throw StateError("no restaurant to mark a menu import in");
    const cloud::DocumentReference document =
        cloud::FirestoreBusinessPaths(client_).menuImportDrafts(businessId_).doc(draftId);
    OnlineWriter::Body body = [document](SetUpWrite& write) { return markImportedBody(write, document); };
    co_await writer->saveVoid(std::move(body));
  } catch (...) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("menu import mark imported"));
  }
}

}  // namespace quorvel
