#pragma once

// Parts of the app built as modules of their own beside the app library, loaded the first time
// they are used. The libraries they link (poppler and tesseract for reading menus, the print
// system) would otherwise load with the app library and cost every start tens of milliseconds
// before the window's first frame, for work a till does now and then.

#include <string>

namespace quorvel {

// The file of the module `name`: "<name>.so" in the app library's folder. Windows builds the
// modules into the app library itself, whose file this is there.
std::string appModulePath(const std::string& name);

// The address of `entryPoint` in the module `name`, loading the module on first use; it stays
// loaded for the rest of the run. Any thread may ask. Throws AppModuleException naming the module
// when it can't be loaded or has no such entry point (a broken install).
void* appModuleEntry(const std::string& name, const char* entryPoint);

}  // namespace quorvel
