// Uploaded files on each storage the engine runs on: kept whole (any bytes, metadata, type),
// replaced at their path, read as asked for, and shared by every store on the same storage
// (two server instances on one database).
#include "core/data/firebase/backend_file.h"
#include "core/data/firebase/backend_file_stores.h"
#include "core/data/firebase/file_storage.h"
#include "core/data/postgres/postgres_upload_storage.h"
#include "core/errors/error_types.h"
#include "support/private_postgres.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel::cloud {
namespace {

// Makes a persistence on one shared place each time it is called; null when it cannot here.
using PlaceMaker = std::function<std::function<std::unique_ptr<StoragePersistence>()>(const QString& folder)>;

// The name ends up in the test's name; the place opens the storage once and returns a maker for
// any number of persistences on it.
struct UploadKind {
  const char* name;
  PlaceMaker place;
};

// Built on the first call, so the list is ready for whichever asks first, the fixture or the
// naming of the tests.
const std::vector<UploadKind>& uploadKinds() {
  static const std::vector<UploadKind> kinds = {
      {"sqlite file",
       [](const QString& folder) -> std::function<std::unique_ptr<StoragePersistence>()> {
         // Opened here and not in the inner function, so that every persistence made later works
         // on the same file.
         auto file = BackendFile::open(folder + "/cloud.sqlite");
         return [file] { return std::make_unique<FileStoragePersistence>(file); };
       }},
      {"postgresql",
       [](const QString&) -> std::function<std::unique_ptr<StoragePersistence>()> {
         auto* server = quorvel::testing::PrivatePostgres::shared();
         // Returns an empty function, which SetUp takes as the sign to skip.
         if (!server) return nullptr;
         // One schema for each place. Asked for inside the inner function, it would give every
         // store an empty schema of its own, and nothing would be shared.
         const std::string connection = server->freshSchema();
         PostgresUploadStorage::createSchema(connection);
         return [connection] { return std::make_unique<PostgresUploadStorage>(connection); };
       }},
  };
  return kinds;
}

// Lets an upload through when somebody is signed in and the path starts with "open". The refusal
// test breaks one of these two conditions at a time.
UploadStore storeOn(std::unique_ptr<StoragePersistence> persistence) {
  return UploadStore([](const ResourcePath& path, const MaybeAuth& auth) { return auth && path.segments()[0] == "open"; },
                     std::move(persistence));
}

const MaybeAuth kMember = RequestAuth{"u1", "u1@example.com", true};

// The parameter is an index into uploadKinds. The maker is declared after the folder, so it is
// destroyed first and lets go of its file before the folder is deleted.
class EveryUploadStorage : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    place = uploadKinds()[GetParam()].place(folder.path());
    if (!place) GTEST_SKIP() << "No PostgreSQL here: " << quorvel::testing::PrivatePostgres::why();
  }
  QTemporaryDir folder;
  std::function<std::unique_ptr<StoragePersistence>()> place;
};

TEST_P(EveryUploadStorage, KeepsFilesWholeReplacesThemAndSharesThemWithEveryStoreOnIt) {
  UploadStore first = storeOn(place());
  UploadStore second = storeOn(place());
  // Holds every byte value once, zero included, so storage that treated the content as text would
  // damage it. Repeated 300 times it makes a file of 76,800 bytes.
  QByteArray every;
  for (int b = 0; b < 256; ++b) every.append(char(b));
  // Besides the full range of bytes, there is a file with no content, which must still be found,
  // and one with accents and quotes in its path and a line break in its metadata.
  const struct {
    std::string path;
    QByteArray bytes;
    std::map<std::string, std::string> metadata;
  } files[] = {
      {"open/b1/menu-import-temp/page_001.jpg", every.repeated(300), {{"importId", "i1"}, {"page", "1"}}},
      {"open/b1/menu-import-temp/empty.txt", QByteArray(), {}},
      {"open/b1/menu-import-temp/Caf\u00e9's \"menu\".pdf", QByteArray("%PDF-1.4\n"), {{"note", "\u00a3 \"quoted\"\n"}}},
  };
  for (const auto& file : files) first.put(file.path, file.bytes, "application/octet-stream", file.metadata, kMember);
  for (const auto& file : files) {
    SCOPED_TRACE(file.path);
    const auto seen = second.file(file.path);
    ASSERT_TRUE(seen.has_value()) << "a file uploaded through one store is there for the others";
    EXPECT_EQ(seen->path, file.path);
    EXPECT_EQ(seen->bytes, file.bytes);
    EXPECT_EQ(seen->contentType, "application/octet-stream");
    EXPECT_EQ(seen->customMetadata, file.metadata);
    // The upload time is stored with the file; a time taken on reading would differ between the
    // stores.
    EXPECT_EQ(seen->uploadedAt, first.file(file.path)->uploadedAt);
  }

  // Replaced whole at its path, metadata too.
  second.put(files[0].path, "new", "text/plain", {}, kMember);
  // Written through the second store and read through the first, which has read this path before
  // and must not answer with the old content.
  const auto replaced = first.file(files[0].path);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->bytes, QByteArray("new"));
  EXPECT_EQ(replaced->contentType, "text/plain");
  EXPECT_TRUE(replaced->customMetadata.empty());

  EXPECT_FALSE(first.file("open/b1/menu-import-temp/missing.jpg").has_value());
  // A path differing only in case or by a prefix is another file.
  EXPECT_FALSE(first.file("open/b1/menu-import-temp/PAGE_001.jpg").has_value());
  // The folder part of the stored paths is not itself a file.
  EXPECT_FALSE(first.file("open/b1/menu-import-temp").has_value());

  // Removed by one store (read pages go once they are read), gone for every store; removing a
  // missing file is no error.
  second.remove(files[0].path);
  EXPECT_FALSE(first.file(files[0].path).has_value());
  // A store opened after the removal must not find the file either.
  EXPECT_FALSE(storeOn(place()).file(files[0].path).has_value());
  EXPECT_TRUE(first.file(files[1].path).has_value()) << "only the named file goes";
  EXPECT_NO_THROW(first.remove(files[0].path));
}

TEST_P(EveryUploadStorage, ARefusedUploadKeepsNothing) {
  UploadStore store = storeOn(place());
  for (const auto& [path, auth] : std::vector<std::pair<std::string, MaybeAuth>>{
           {"closed/b1/menu-import-temp/x.jpg", kMember}, {"open/b1/menu-import-temp/x.jpg", std::nullopt}}) {
    SCOPED_TRACE(path);
    try {
      store.put(path, "bytes", "image/jpeg", {}, auth);
      // Reached when put does not throw; without it a missing refusal would go unnoticed here.
      ADD_FAILURE() << "the upload was let through";
    } catch (const CloudException& error) {
      EXPECT_EQ(error.code(), "permission-denied");
    }
    // Looks through a new store, so it is the storage that is checked and not what the refusing
    // store remembers.
    EXPECT_FALSE(storeOn(place()).file(path).has_value());
  }
}

// The end of the range is left out, so this runs indexes 0 and 1. A kind added to uploadKinds is
// not tested until the 2 is raised.
INSTANTIATE_TEST_SUITE_P(Storages, EveryUploadStorage, ::testing::Range<std::size_t>(0, 2),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = uploadKinds()[info.param].name;
                           // GoogleTest takes letters, digits and underscores in these names, so
                           // "sqlite file" becomes "sqlite_file".
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace quorvel::cloud
