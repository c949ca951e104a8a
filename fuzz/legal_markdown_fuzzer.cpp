// Legal documents are Markdown fetched from outside; the reader must survive any text.

#include "features/legal/models/legal_markdown.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const QString text = fuzz::textOf(fuzz::bytesOf(data, size));
  fuzz::readOrRefuse([&] {
    for (const auto& block : parseLegalMarkdown(text)) (void)block;
    for (const auto& run : parseLegalInline(text)) (void)printed(run);
  });
  return 0;
}
