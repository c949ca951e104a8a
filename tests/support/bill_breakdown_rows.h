#pragma once

#include <QAbstractItemModel>

#include <string>
#include <vector>

namespace quorvel::testing {

// A bill breakdown list as its delegates read it, one "label pence" per row in order, the total
// row marked "(total)".
inline std::vector<std::string> breakdownTexts(const QAbstractItemModel& list) {
  const auto role = [&](const char* name) { return list.roleNames().key(name, -1); };
  std::vector<std::string> texts;
  for (int row = 0; row < list.rowCount(); ++row) {
    const QModelIndex at = list.index(row, 0);
    std::string text = list.data(at, role("label")).toString().toStdString() + " " +
                       std::to_string(list.data(at, role("pence")).toLongLong());
    if (list.data(at, role("total")).toBool()) text += " (total)";
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace quorvel::testing
