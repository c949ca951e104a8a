// Router locations arrive from deep links and from stored state: any text parses and matches.

#include "core/routes/route_location.h"
#include "core/routes/route_redirect.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const QString text = fuzz::textOf(fuzz::bytesOf(data, size));
  fuzz::readOrRefuse([&] {
    const RouteLocation location = RouteLocation::parse(text);
    // What was parsed writes back to a text that parses to the same location.
    if (!(RouteLocation::parse(location.text()) == location)) __builtin_trap();
    (void)matchRoute(location);
    (void)shellTitleFor(location.path);
    RedirectFacts facts;
    facts.uid = "uid-1";
    facts.salesRecordsOpen = true;
    facts.isLegalDocument = [](const QString& slug) { return slug == QStringLiteral("terms"); };
    RedirectState state;
    (void)redirectFor(location, facts, state, [] {});
    facts.uid.reset();
    (void)redirectFor(location, facts, state, [] {});
  });
  return 0;
}
