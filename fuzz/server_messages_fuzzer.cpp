// quorvel-cloud's message decoder and request dispatcher, as a connection from the network
// drives them: each line of the input is one WebSocket text message to one session over a fresh
// in-memory engine. Every message gets an answer; nothing escapes. So that the fuzzer reaches what
// only a signed-in member may do, "$TOKEN" and "$UID" in a line stand for the ID token and the
// uid of the last account this connection created or signed in to.

#include "cloud_session.h"
#include "core/data/firebase/cloud_backend.h"
#include "fuzz_input.h"

#include <QCoreApplication>

namespace {

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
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
