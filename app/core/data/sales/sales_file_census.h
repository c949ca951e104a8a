#pragma once

#include <exception>
#include <functional>
#include <set>
#include <string>

namespace quorvel {

class FolderRoots;

// Where the census sends the errors of files it could not read (context "device census: <id>").
using CensusErrorSink = std::function<void(std::exception_ptr error, const std::string& context)>;

// The restaurants whose sales records are on this device: those with a real sales file, current
// or set aside, that holds a cash in. A file that cannot be read counts too (better to refuse a
// till than to let a second restaurant write beside unreadable records); its error goes to
// `report` (a damaged set-aside copy, already known, is not reported again). Never fails for one
// file. The sales files are those below the application support folder of `roots`.
std::set<std::string> restaurantsTiedToDevice(const FolderRoots& roots, const CensusErrorSink& report);

}  // namespace quorvel
