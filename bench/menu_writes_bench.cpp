// A dish save reads its category and the choices it asks, never the whole menu: saving a dish on
// an engine holding 2,000 dishes should cost about what it costs on one holding 20. Both engines
// run in memory in this process, the saves interleaved. Target: at most 1.3x.
// Then the save on the engine holding 2,000 dishes against one bare transaction on the same
// engine reading the dish's category and its three choices and putting the dish: at most
// 2.5x, as ours also checks the dish against what it read, files its name and, on a lost
// answer, asks the server whether the save went through.
#include "interleaved.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/request_auth.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/firestore/set_up_write.h"
#include "core/data/firestore/write_operation.h"
#include "features/menu/data/menu_firestore_repository.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace quorvel;

const std::string kBusiness = "owner1";

cloud::WriteOperation stored(const std::string& path, cloud::ValueMap data) {
  return cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)};
}

// One restaurant's menu on its own in-memory engine, with one signed-in device.
struct Engine {
  std::shared_ptr<cloud::DocumentStore> server = std::make_shared<cloud::DocumentStore>();
  std::shared_ptr<cloud::NetworkLink> link = std::make_shared<cloud::NetworkLink>();
  std::shared_ptr<cloud::CloudClient> client;
  std::shared_ptr<MenuFirestoreRepository> repository;

  explicit Engine(int dishes) {
    const std::string root = "businesses/" + kBusiness + "/";
    cloud::WriteList writes;
    for (int c = 0; c < 10; ++c) {
      const std::string id = "ch" + std::to_string(c);
      writes.push_back(stored(root + "choices/" + id,
                              MenuChoice{id, "Choice " + std::to_string(c), ChoicePick::one, std::nullopt, false,
                                         {{"a", "A", 0, false}, {"b", "B", 0.5, false}}}
                                  .toMap()));
    }
    for (int k = 0; k < 10; ++k) {
      const std::string id = "k" + std::to_string(k);
      writes.push_back(stored(root + "categories/" + id,
                              MenuCategoryModel{id, "Category " + std::to_string(k), 0xFF2A9D8Fu, k, {"ch0"}}.toMap()));
    }
    for (int d = 0; d < dishes; ++d) {
      const std::string id = "d" + std::to_string(d);
      writes.push_back(stored(root + "menuItems/" + id,
                              MenuItemModel{id, "Dish " + std::to_string(d), "k" + std::to_string(d % 10), 9.5, true,
                                            "", {"ch1", "ch2"}, {{"ch1", {{"a", 1.0}}}}}
                                  .toMap()));
    }
    // The engine takes at most 500 writes a commit.
    for (std::size_t at = 0; at < writes.size(); at += 500)
      server->adminCommit(cloud::WriteList(writes.begin() + std::ptrdiff_t(at),
                                           writes.begin() + std::ptrdiff_t(std::min(writes.size(), at + 500))));
    client = cloud::CloudClient::create(server, link, [] {
      return cloud::MaybeAuth(cloud::RequestAuth{kBusiness, kBusiness + "@example.com", true});
    });
    auto writer = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                       OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
    repository = std::make_shared<MenuFirestoreRepository>(kBusiness, client, writer, &firestoreServerDoc);
  }
};

QCoro::Task<void> saveThenQuit(std::shared_ptr<MenuFirestoreRepository> repository, MenuItemModel dish,
                               QEventLoop* loop, bool* failed) {
  try {
    auto save = repository->saveMenuItem(std::move(dish));
    co_await save;
  } catch (...) {
    *failed = true;
  }
  loop->quit();
}

// One save of dish d5, its price changed each time so that every save writes.
void saveOnce(Engine& engine, int& round) {
  ++round;
  MenuItemModel dish{"d5", "Dish 5", "k5", 9.5 + (round % 7), true, "", {"ch1", "ch2"}, {{"ch1", {{"a", 1.0}}}}};
  QEventLoop loop;
  bool failed = false;
  saveThenQuit(engine.repository, std::move(dish), &loop, &failed);
  loop.exec();
  if (failed) std::abort();
}

// The save written bare: the category and the choices read in the transaction, the dish put.
QCoro::Task<void> bareSaveBody(SetUpWrite& write, cloud::FirestoreBusinessPaths paths, MenuItemModel dish) {
  co_await write.read(paths.categories(kBusiness).doc(dish.categoryId));
  for (const char* id : {"ch0", "ch1", "ch2"}) {
    co_await write.read(paths.choices(kBusiness).doc(id));
  }
  write.put(paths.menuItems(kBusiness).doc(dish.id), dish.toMap());
}

void bareSaveOnce(Engine& engine, const OnlineWriter::TransactionRunner& transactions, int& round) {
  ++round;
  MenuItemModel dish{"d5", "Dish 5", "k5", 9.5 + (round % 7), true, "", {"ch1", "ch2"}, {{"ch1", {{"a", 1.0}}}}};
  const cloud::FirestoreBusinessPaths paths(engine.client);
  QCoro::waitFor(transactions([paths, dish](SetUpWrite& write) { return bareSaveBody(write, paths, dish); }));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Engine small(20), large(2000);
  int smallRounds = 0, largeRounds = 0;
  bench::interleave("A dish saved (reads its category and choices, files it, links them)",
                    {"saveMenuItem, engine holding 20 dishes", [&] { saveOnce(small, smallRounds); }, {}},
                    {"saveMenuItem, engine holding 2,000 dishes", [&] { saveOnce(large, largeRounds); }, {}}, 21, 10,
                    1.3);
  const auto transactions = OnlineWriter::transactionsOf(large.client);
  int bareRounds = 0;
  bench::interleave(
      "A dish saved on an engine holding 2,000 dishes",
      {"one bare transaction: 4 reads, the dish put", [&] { bareSaveOnce(large, transactions, bareRounds); }, {}},
      {"saveMenuItem", [&] { saveOnce(large, largeRounds); }, {}}, 21, 10, 2.5);
  return bench::exitCode();
}
