#pragma once

#include "core/data/sales/records_notice.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorvel {

class SalesRepository;

// The records notice of the real sales file; `required` for an empty business id.
extern const Provider<AsyncValue<RecordsNotice>> recordsNoticeProvider;

inline constexpr int kRecordsNoticeVersion = 4;

// The owner's acceptance. The owner rule is checked here, not only by hiding the button:
// anyone else is refused with "Only the owner can accept this notice.".
QCoro::Task<void> acceptRecordsNoticeAs(std::shared_ptr<SalesRepository> repository, std::string businessId,
                                        std::string uid);

}  // namespace quorvel
