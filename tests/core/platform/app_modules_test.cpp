#include "core/platform/app_modules.h"

#include "core/data/menu_reading/menu_page_reading.h"
#include "core/errors/error_types.h"

#include <gmock/gmock.h>

namespace quorvel {
namespace {

// A broken install is a file error with the module's name, not a bare runtime error.
TEST(AppModules, AMissingModuleOrEntryPointIsAFileError) {
  struct Case {
    const char* module;
    const char* entryPoint;
    const char* text;  // the start of the message
  };
  const Case cases[] = {
      {"no_such_module", "quorvel_entry", "The app's module no_such_module could not be loaded: "},
      {kMenuReaderModule, "no_such_entry_point",
       "The app's module menu_reader has no entry point no_such_entry_point."},
  };
  for (const Case& c : cases) {
    try {
      appModuleEntry(c.module, c.entryPoint);
      ADD_FAILURE() << c.module << " " << c.entryPoint << " was found";
    } catch (const FileSystemException& error) {
      EXPECT_THAT(error.what(), ::testing::StartsWith(c.text));
    }
  }
  // The module that is there still gives its entry point after a failed look-up.
  EXPECT_NE(appModuleEntry(kMenuReaderModule, kMenuReaderEntryPoint), nullptr);
}

}  // namespace
}  // namespace quorvel
