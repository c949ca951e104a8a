#include "core/platform/app_modules.h"

#include "core/data/menu_reading/menu_page_reading.h"
#include "core/errors/error_messages.h"
#include "core/errors/error_types.h"

#include <gmock/gmock.h>

namespace quorvel {
namespace {

struct BrokenInstall {
  const char* module;
  const char* entryPoint;
  const char* text;  // the start of the message
};

const BrokenInstall kBrokenInstalls[] = {
    {"no_such_module", "quorvel_entry", "The app's module no_such_module could not be loaded: "},
    {kMenuReaderModule, "no_such_entry_point", "The app's module menu_reader has no entry point no_such_entry_point."},
};

// A broken install names the module, and is not mistaken for a file being saved.
TEST(AppModules, AMissingModuleOrEntryPointIsABrokenInstallNamingTheModule) {
  for (const BrokenInstall& c : kBrokenInstalls) {
    try {
      appModuleEntry(c.module, c.entryPoint);
      ADD_FAILURE() << c.module << " " << c.entryPoint << " was found";
    } catch (const AppModuleException& error) {
      EXPECT_THAT(error.what(), ::testing::StartsWith(c.text));
    }
  }
  // The module that is there still gives its entry point after a failed look-up.
  EXPECT_NE(appModuleEntry(kMenuReaderModule, kMenuReaderEntryPoint), nullptr);
}

// What staff read is that the app couldn't start, with or without the caller's own fallback;
// a try again would meet the same missing file.
TEST(AppModules, StaffReadThatTheAppCouldNotStartNotThatAFileWasNotSaved) {
  for (const BrokenInstall& c : kBrokenInstalls) {
    std::exception_ptr error;
    try {
      appModuleEntry(c.module, c.entryPoint);
    } catch (...) {
      error = std::current_exception();
    }
    ASSERT_TRUE(error) << c.module << " " << c.entryPoint << " was found";
    const std::optional<QString> fallbacks[] = {std::nullopt,
                                                QStringLiteral("Couldn't open the printer list. Try again.")};
    for (const std::optional<QString>& fallback : fallbacks) {
      EXPECT_EQ(friendlyError(error, fallback).toStdString(), "Quorvel couldn't start. Restart the app.")
          << c.module << " " << c.entryPoint;
    }
  }
}

}  // namespace
}  // namespace quorvel
