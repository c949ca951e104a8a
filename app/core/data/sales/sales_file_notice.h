#pragma once

#include "core/providers/notifier_provider.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// Notices for staff that opening a sales file produced, first in first out; the app shell shows
// each once and then calls shown().
class SalesFileNotices : public Notifier<QStringList> {
 public:
  QStringList build(Ref&) override { return {}; }
  void tell(const QString& text) {
    auto next = state();
    next.append(text);
    setState(std::move(next));
  }
  void shown(const QString& text) {
    auto next = state();
    next.removeAll(text);
    setState(std::move(next));
  }
};

inline const NotifierProvider<SalesFileNotices> salesFileNoticesProvider{"salesFileNoticesProvider"};

}  // namespace quorvel
