/*
 * Lets callers hold a spooler or a printing object before the printing module is needed. Each
 * system() call returns a new proxy; its first real call looks up the entry point in the module,
 * creates the platform's object and keeps it, and later calls go straight to that object.
 */
#include "core/system_printers/raw_print_spooler.h"
#include "core/system_printers/system_printing.h"
#include "core/system_printers/system_printing_module.h"

#include "core/platform/app_modules.h"

#include <memory>
#include <mutex>

namespace quorvel {
namespace {

// This platform's `Interface`, made by the module's entry point on first use (a failed load is
// tried again on the next use). Any thread may use it.
template <typename Interface>
class MadeOnFirstUse {
 public:
  explicit MadeOnFirstUse(const char* entryPoint) : entryPoint_(entryPoint) {}

  // The lock covers creation only: calls on the returned object run outside it, and the reference
  // is valid as long as this holder lives.
  Interface& get() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!made_) {
      // The cast is unchecked, so the entry point must take no arguments and return a new
      // Interface that made_ may delete.
      const auto make = reinterpret_cast<Interface* (*)()>(appModuleEntry(kSystemPrintingModule, entryPoint_));
      made_.reset(make());
    }
    return *made_;
  }

 private:
  const char* entryPoint_;
  std::mutex mutex_;
  std::unique_ptr<Interface> made_;
};

class SpoolerOnFirstUse final : public RawPrintSpooler {
 public:
  QCoro::Task<void> printCopy(std::string printerName, QByteArray bytes, std::string jobName) override {
    return spooler_.get().printCopy(std::move(printerName), std::move(bytes), std::move(jobName));
  }

 private:
  MadeOnFirstUse<RawPrintSpooler> spooler_{kNewRawPrintSpoolerEntryPoint};
};

class PrintingOnFirstUse final : public SystemPrinting {
 public:
  std::vector<InstalledPrinter> installedPrinters() override { return printing_.get().installedPrinters(); }
  QCoro::Task<bool> printPdf(std::string url, std::string jobName, LayoutStep layout) override {
    return printing_.get().printPdf(std::move(url), std::move(jobName), std::move(layout));
  }

 private:
  MadeOnFirstUse<SystemPrinting> printing_{kNewSystemPrintingEntryPoint};
};

}  // namespace

std::shared_ptr<RawPrintSpooler> RawPrintSpooler::system() { return std::make_shared<SpoolerOnFirstUse>(); }

std::shared_ptr<SystemPrinting> SystemPrinting::system() { return std::make_shared<PrintingOnFirstUse>(); }

}  // namespace quorvel
