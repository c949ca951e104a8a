// quorvel-cloud's message decoder and request dispatcher, as a connection from the network
// drives them: each line of the input is one WebSocket text message to one session over a fresh
// in-memory engine. Every message gets an answer; nothing escapes. So that the fuzzer reaches what
// only a signed-in member may do, "$TOKEN" and "$UID" in a line stand for the ID token and the
// uid of the last account this connection created or signed in to.
// The first line's raw bytes are also a document path (control characters, NULs, overlong or
// malformed UTF-8, lone surrogates): one the engine accepts must name the same document on
// every storage, written and read back, and found under its own collection.

#include "cloud_session.h"
#include "core/data/firebase/backend_file.h"
#include "core/data/firebase/backend_file_stores.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/memory_document_storage.h"
#include "fuzz_input.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Writes the document `path` names on `storage` and reads it back; traps when another document
// answers.
void expectSameDocument(quorvel::cloud::DocumentStorage& storage, const quorvel::cloud::ResourcePath& path) {
  using namespace quorvel::cloud;
  ValueMap data;
  data.set("path", Value(path.toString()));
  if (!storage.commit({{path, data}}, {})) __builtin_trap();
  if (storage.get(path).data != data) __builtin_trap();
  bool found = false;
  for (const auto& [at, stored] : storage.scan(path.parent())) {
    if (at.parent() != path.parent()) continue;
    if (at == path) found = stored.data == data;
    else if (stored.data && stored.data->find("path") && *stored.data->find("path") == Value(path.toString())) __builtin_trap();
  }
  if (!found) __builtin_trap();
}

void checkPathOnEveryStorage(std::string_view bytes) {
  using namespace quorvel::cloud;
  std::optional<ResourcePath> path;
  try {
    path = ResourcePath::parse(bytes);
  } catch (const quorvel::CloudException&) {
    return;  // refused: nothing to keep
  }
  if (!path->isDocument()) path = path->child("doc");
  MemoryDocumentStorage memory;
  expectSameDocument(memory, *path);
  static QTemporaryDir folder;
  static auto file = BackendFile::open(folder.filePath(QStringLiteral("cloud.sqlite")));
  FileDocumentStorage sqlite(file);
  expectSameDocument(sqlite, *path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  using namespace quorvel::cloudserver;
  std::string_view input = fuzz::bytesOf(data, size);
  checkPathOnEveryStorage(input.substr(0, std::min<std::size_t>(input.find('\n'), 4096)));
  auto backend = cloud::CloudBackend::inMemory();
  std::size_t events = 0;
  auto session = CloudSession::create(backend, [&events](const Json&) { ++events; });
  std::string token;
  std::string uid;
  // A small bound, so a long input exercises the size refusal too.
  constexpr std::size_t kMaxBytes = 64 * 1024;
  for (int message = 0; message < 32 && !input.empty(); ++message) {
    const std::size_t end = input.find('\n');
    std::string line(input.substr(0, end));
    replaceAll(line, "$TOKEN", token);
    replaceAll(line, "$UID", uid);
    const Json answer = session->handleText(line, kMaxBytes);
    if (!answer.is_object() || !(answer.contains("result") || answer.contains("error"))) __builtin_trap();
    const Json* result = answer.contains("result") ? &answer["result"] : nullptr;
    if (result && result->is_object() && result->contains("idToken") && (*result)["idToken"].is_string()) {
      token = (*result)["idToken"].get<std::string>();
      const Json& account = result->value("account", Json::object());
      if (account.is_object() && account.contains("uid") && account["uid"].is_string()) uid = account["uid"].get<std::string>();
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  QCoreApplication::processEvents();
  return 0;
}
