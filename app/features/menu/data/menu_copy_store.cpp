/*
 * Saves a whole menu as a dated copy in Firestore, reads one copy back and streams the list of
 * recent ones. save() turns the models into maps, packs choices and dishes into size-limited
 * chunks, and hands the writer one body that puts the header, the chunks and a catalog of the
 * categories. read() fetches the header, then the chunk collection, and MenuCopy::fromDocs joins
 * them. Each of these calls first checks that there is a restaurant and a client, since the
 * document paths are built from both.
 */
#include "features/menu/data/menu_copy_store.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/json_bytes.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/exceptions.h"

#include <chrono>

namespace quorvel {
namespace {

// Sets the cutoff of the list in watchRestorable; read() does not look at a copy's age.
constexpr std::chrono::seconds kCopiesKeptFor{2592000};  // 30 days

cloud::ValueArray copyListOf(const std::vector<cloud::ValueMap>& maps) {
  cloud::ValueArray list;
  list.reserve(maps.size());
  for (const auto& map : maps) list.emplace_back(map);
  return list;
}

// The chunks and the catalog come as shared pointers to const, so a further run of the body would
// put the same content without rebuilding it.
QCoro::Task<void> saveCopyBody(SetUpWrite& write, cloud::DocumentReference copy, cloud::CollectionReference chunks,
                               cloud::ValueMap header, std::shared_ptr<const std::vector<MenuCopyChunk>> numbered,
                               std::shared_ptr<const cloud::ValueMap> catalog) {
  write.put(copy, header);
  // Chunk ids are "0", "1" and so on, so they can't clash with "catalog", which sits in the same
  // collection and is fetched by the same read.
  for (std::size_t n = 0; n < numbered->size(); ++n)
    write.put(chunks.doc(std::to_string(n)), cloud::ValueMap{{"choices", copyListOf((*numbered)[n].choices)},
                                                             {"items", copyListOf((*numbered)[n].items)}});
  write.put(chunks.doc("catalog"), *catalog);
  co_return;
}

}  // namespace

std::vector<MenuCopyChunk> menuCopyChunks(const std::vector<cloud::ValueMap>& choices,
                                          const std::vector<cloud::ValueMap>& dishes) {
  std::vector<MenuCopyChunk> chunks;
  MenuCopyChunk current;
  auto add = [&](const cloud::ValueMap& entry, bool isChoice) {
    const std::size_t size = jsonBytes(cloud::Value(entry)).size();
    if (size > kMenuCopyChunkBytes)
      throw ArgumentError("one entry is " + std::to_string(size) + "B, over the " +
                          std::to_string(kMenuCopyChunkBytes) + " limit");
    // A chunk may be filled exactly to the limit. Entries of 300,000, 150,000 and 100,000 bytes
    // give two chunks: 450,000 + 100,000 is over 500,000, so the third entry starts the next one.
    if ((!current.choices.empty() || !current.items.empty()) && current.bytes + size > kMenuCopyChunkBytes) {
      chunks.push_back(std::move(current));
      // Needed after the move: `bytes` is a plain number and would otherwise keep the old chunk's
      // total.
      current = MenuCopyChunk{};
    }
    (isChoice ? current.choices : current.items).push_back(entry);
    current.bytes += size;
  };
  for (const auto& choice : choices) add(choice, true);
  for (const auto& dish : dishes) add(dish, false);
  if (!current.choices.empty() || !current.items.empty()) chunks.push_back(std::move(current));
  return chunks;
}

MenuCopyStore::MenuCopyStore(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                             std::shared_ptr<OnlineWriter> writer, ServerDoc serverDoc, ServerDocs serverDocs)
    : businessId_(std::move(businessId)),
      client_(std::move(client)),
      writer_(std::move(writer)),
      serverDoc_(std::move(serverDoc)),
      serverDocs_(std::move(serverDocs)) {}

void MenuCopyStore::requireBusiness() const {
  if (businessId_.empty() || !client_) throw StateError("No restaurant is signed in.");
}

QCoro::Task<std::string> MenuCopyStore::save(std::vector<MenuCategoryModel> categories,
                                             std::vector<MenuChoice> choices, std::vector<MenuItemModel> dishes,
                                             std::string createdBy) const {
  requireBusiness();
  const cloud::FirestoreBusinessPaths paths(client_);
  // The id exists before anything is written, so the chunk path can be built from it and every
  // document goes into the same save.
  const cloud::DocumentReference copy = paths.menuCopies(businessId_).newDoc();
  const cloud::CollectionReference chunks = paths.menuCopyChunks(businessId_, copy.id());

  std::vector<cloud::ValueMap> choiceMaps, dishMaps;
  choiceMaps.reserve(choices.size());
  dishMaps.reserve(dishes.size());
  for (const auto& choice : choices) choiceMaps.push_back(choice.toMap());
  for (const auto& dish : dishes) dishMaps.push_back(dish.toMap());
  // Packed before the writer is called, so an entry over the limit ends the save with nothing
  // written.
  auto numbered = std::make_shared<const std::vector<MenuCopyChunk>>(menuCopyChunks(choiceMaps, dishMaps));

  cloud::ValueArray categoryMaps;
  for (const auto& category : categories) categoryMaps.emplace_back(category.toMap());
  auto catalog = std::make_shared<const cloud::ValueMap>(cloud::ValueMap{{"categories", std::move(categoryMaps)}});
  // `chunkCount` covers the numbered chunks and leaves out the catalog; a menu with no choices or
  // dishes has 0.
  cloud::ValueMap header{{"createdAt", cloud::FieldValue::serverTimestamp()},
                         {"createdBy", std::move(createdBy)},
                         {"itemCount", std::int64_t(dishes.size())},
                         {"choiceCount", std::int64_t(choices.size())},
                         {"chunkCount", std::int64_t(numbered->size())}};

  auto saving = writer_->saveAndConfirm(
      [copy, chunks, header, numbered, catalog](SetUpWrite& write) {
        return saveCopyBody(write, copy, chunks, header, numbered, catalog);
      },
      copy);
  co_await saving;
  co_return copy.id();
}

QCoro::Task<MenuCopy> MenuCopyStore::read(std::string copyId) const {
  requireBusiness();
  const cloud::FirestoreBusinessPaths paths(client_);
  auto readingCopy = serverDoc_(paths.menuCopy(businessId_, copyId));
  const std::optional<cloud::ValueMap> copy = co_await readingCopy;
  // A missing header ends the read before the chunks are asked for.
  if (!copy) throw StateError("The deleted menu is no longer kept.");
  auto readingChunks = serverDocs_(paths.menuCopyChunks(businessId_, copyId));
  const std::map<std::string, cloud::ValueMap> chunks = co_await readingChunks;
  co_return MenuCopy::fromDocs(copyId, *copy, chunks);
}

Stream<std::vector<MenuCopySummary>> MenuCopyStore::watchRestorable(Instant now) const {
  requireBusiness();
  // The cutoff is worked out once from `now` and does not move while the stream is open. With
  // `now` at noon on 31 March, copies made after noon on 1 March are listed.
  const cloud::Query query = cloud::FirestoreBusinessPaths(client_)
                                 .menuCopies(businessId_)
                                 .whereGreaterThan("createdAt", cloud::Value(now.minus(kCopiesKeptFor)))
                                 .orderBy("createdAt", true);
  return resilientStream<std::vector<MenuCopySummary>>(
      [query] {
        return snapshotsOf(query, cloud::MetadataChanges::exclude).map([](const cloud::QuerySnapshot& snapshot) {
          return cloud::parseSnapshotDocs(
              snapshot, [](const std::string& id, const cloud::ValueMap& data) { return MenuCopySummary::fromDoc(id, data); },
              "menu copies");
        });
      },
      "menu copies");
}

}  // namespace quorvel
