#pragma once

// The restaurant's saved printers in the cloud. Every save and removal is one online save whose
// body checks the member's "printersWrite" switch first; the restaurant and the member are read
// afresh at each call.

#include "features/auth/models/member_model.h"
#include "features/printing/models/printer_config.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

namespace cloud {
class CloudClient;
}
class OnlineWriter;

class PrinterRepository {
 public:
  using BusinessIdReader = std::function<std::string()>;

  PrinterRepository(BusinessIdReader businessId, std::shared_ptr<cloud::CloudClient> client, MemberReader member,
                    std::shared_ptr<OnlineWriter> writer);

  // Saves the printer (a new document when its id is empty) and gives its document id. Saved as
  // the default receipt printer, it clears that flag on every other printer in the same commit.
  QCoro::Task<std::string> savePrinter(PrinterConfig printer) const;
  QCoro::Task<void> deletePrinter(std::string printerId) const;
  // A fresh generated id for the printers collection; nothing is written.
  std::string newPrinterId() const;

 private:
  BusinessIdReader businessId_;
  std::shared_ptr<cloud::CloudClient> client_;
  MemberReader member_;
  std::shared_ptr<OnlineWriter> writer_;
};

}  // namespace quorvel
