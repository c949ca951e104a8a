#pragma once

namespace quorvel::installed_printer_words {

// What staff call a printer installed in the operating system: Windows' own words on Windows, a
// system printer (a CUPS queue) elsewhere. Labels only: the stored connection stays "system".
#ifdef _WIN32
inline constexpr const char* kConnectionCard = "Windows Driver";
inline constexpr const char* kConnectionMode = "Windows Driver / System Printer";
inline constexpr const char* kThermalFallback = "Windows Driver Fallback";
inline constexpr const char* kField = "Windows Printer";
inline constexpr const char* kConnectionNote =
    "Prints through the Windows printer driver. Use only when direct printing is not available.";
inline constexpr const char* kChoosePrinter = "Choose a Windows printer.";
inline constexpr const char* kChooseForAutoPrint = "Choose a Windows printer to turn on auto-print.";
inline constexpr const char* kConnectHint = "Connect a printer over Wi-Fi/LAN, USB (Android) or a Windows driver.";
#else
inline constexpr const char* kConnectionCard = "System Printer";
inline constexpr const char* kConnectionMode = "System Printer";
inline constexpr const char* kThermalFallback = "System Printer Fallback";
inline constexpr const char* kField = "System Printer";
inline constexpr const char* kConnectionNote =
    "Prints through a printer installed in the system. Use only when direct printing is not available.";
inline constexpr const char* kChoosePrinter = "Choose a system printer.";
inline constexpr const char* kChooseForAutoPrint = "Choose a system printer to turn on auto-print.";
inline constexpr const char* kConnectHint = "Connect a printer over Wi-Fi/LAN, USB (Android) or one installed in the system.";
#endif

}  // namespace quorvel::installed_printer_words
