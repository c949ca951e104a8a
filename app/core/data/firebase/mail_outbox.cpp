/*
 * Turns an outbox mail into JSON text and back. The key names and the two kind words must stay the
 * same in both functions, or mails already stored can't be read. A mail that had an action code
 * doesn't equal its decoded copy, whose code is empty.
 */
#include "core/data/firebase/mail_outbox.h"

#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

namespace quorvel::cloud {

std::string encodeOutboxMail(const OutboxMail& mail) {
  return nlohmann::ordered_json{{"kind", mail.kind == OutboxMail::Kind::passwordReset ? "passwordReset" : "verifyEmail"},
                                {"to", mail.to},
                                {"subject", mail.subject},
                                {"body", mail.body},
                                {"sentAt", mail.sentAt.microsSinceEpoch()}}
      .dump();
}

OutboxMail decodeOutboxMail(const std::string& text) {
  // With exceptions off, bad JSON gives a discarded value, which is tested below. A missing key or
  // wrong type makes at or get throw, and the catch turns that into a FormatException.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  try {
    if (json.is_discarded()) throw FormatException("stored mail: not JSON");
    OutboxMail mail;
    const auto kind = json.at("kind").get<std::string>();
    if (kind == "verifyEmail") {
      mail.kind = OutboxMail::Kind::verifyEmail;
    } else if (kind == "passwordReset") {
      mail.kind = OutboxMail::Kind::passwordReset;
    } else {
      throw FormatException("stored mail: unknown kind");
    }
    mail.to = json.at("to").get<std::string>();
    mail.subject = json.at("subject").get<std::string>();
    mail.body = json.at("body").get<std::string>();
    mail.sentAt = Instant::fromMicrosSinceEpoch(json.at("sentAt").get<std::int64_t>());
    return mail;
  } catch (const nlohmann::json::exception& e) {
    throw FormatException(std::string("stored mail: ") + e.what());
  }
}

}  // namespace quorvel::cloud
