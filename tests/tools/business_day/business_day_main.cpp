// Answers one question of the business calendar for given store hours in a named zone:
//   business_day <hours JSON> <IANA zone> new-day <time> | closing <day> | next-opening <day>
//                                         | cash-out <day> <time>
// Times are ISO 8601 UTC ("2026-03-29T00:59:59Z"); prints one line: a day id, a ledger time, or
// notYet / ask / force. Exit 2 for a usage error, 1 for a refused input.
#include "core/platform/instant.h"
#include "features/shifts/models/business_calendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

int usage() {
  std::fputs(
      "usage: business_day <hours JSON> <IANA zone> new-day <time> | closing <day> | next-opening <day> | "
      "cash-out <day> <time>\n",
      stderr);
  return 2;
}

quorvel::Instant readTime(const char* text) {
  const QDateTime time = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODateWithMs);
  if (!time.isValid()) throw std::invalid_argument(std::string("not an ISO 8601 time: ") + text);
  return quorvel::Instant::fromQDateTime(time);
}

const char* dueName(quorvel::CashOutDue due) {
  switch (due) {
    case quorvel::CashOutDue::notYet:
      return "notYet";
    case quorvel::CashOutDue::ask:
      return "ask";
    case quorvel::CashOutDue::force:
      return "force";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return usage();
  const std::string op = argv[3];
  if ((op == "cash-out") != (argc == 6) || argc > 6) return usage();
  try {
    const QTimeZone timeZone{QByteArray(argv[2])};
    if (!timeZone.isValid()) throw std::invalid_argument(std::string("unknown time zone: ") + argv[2]);
    const quorvel::BusinessCalendar calendar(quorvel::StoreHours::fromJsonText(argv[1]),
                                             std::make_shared<quorvel::LocalWallClockZone>(timeZone));
    std::string line;
    if (op == "new-day") {
      line = calendar.newDayAt(readTime(argv[4]));
    } else if (op == "closing") {
      line = calendar.closingOf(argv[4]).toLedgerText();
    } else if (op == "next-opening") {
      line = calendar.nextOpeningAfter(argv[4]).toLedgerText();
    } else if (op == "cash-out") {
      line = dueName(calendar.cashOutDue(argv[4], readTime(argv[5])));
    } else {
      return usage();
    }
    std::printf("%s\n", line.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "business_day: %s\n", error.what());
    return 1;
  }
}
