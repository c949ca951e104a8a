#pragma once

// The system's printing lives in a module of its own beside the app library (system_printing),
// so that CUPS and Qt's print support load with the first printer list or job rather than at
// every start. Its entry points make this platform's spooler and printing, owned by the caller:
//
//   extern "C" RawPrintSpooler* quorvel_new_raw_print_spooler();
//   extern "C" SystemPrinting* quorvel_new_system_printing();

namespace quorvel {

inline constexpr const char* kSystemPrintingModule = "system_printing";
inline constexpr const char* kNewRawPrintSpoolerEntryPoint = "quorvel_new_raw_print_spooler";
inline constexpr const char* kNewSystemPrintingEntryPoint = "quorvel_new_system_printing";

}  // namespace quorvel
