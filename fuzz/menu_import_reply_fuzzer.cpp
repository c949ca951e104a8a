// What "parseMenuImport" answers, as the till reads it: the reply and the editable draft inside,
// from JSON off the network. The draft id must stay one plain path segment whatever the reply says.

#include "core/data/firestore/plain_json.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/services/menu_import_backend_api.h"
#include "fuzz_input.h"

#include <nlohmann/json.hpp>

#include <regex>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const nlohmann::json reply = nlohmann::json::parse(fuzz::bytesOf(data, size), nullptr, false);
  if (reply.is_discarded()) return 0;
  fuzz::readOrRefuse([&] {
    const MenuImportBackendResult result = MenuImportBackendApi::resultOf(reply, "import_0123456789abcdef");
    static const std::regex kSegment("[A-Za-z0-9_-]{1,128}");
    if (!std::regex_match(result.draftId, kSegment)) __builtin_trap();
  });
  fuzz::readOrRefuse([&] {
    const cloud::Value value = cloud::valueOfPlainJson(reply);
    if (value.isMap()) (void)MenuImportDraft::fromMap(value.asMap());
  });
  return 0;
}
