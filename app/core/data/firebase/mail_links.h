#pragma once

// The account mails as people meet them: the text of a mail with its link, the file a mail is
// kept in when no relay sends it, and the pages behind the links (a verify link confirms the
// address once; a reset link shows a form for the new password and takes it). The till serves
// the pages on loopback, quorvel-cloud on its own port.

#include "core/data/firebase/mail_outbox.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel::cloud {

class AccountStore;

// Largest request a link server reads; anything bigger is refused.
constexpr qint64 kMaxMailLinkRequestBytes = 16 * 1024;

// "/verify?code=<code>" or "/reset?code=<code>", to follow the server's address.
QString mailLinkPath(const OutboxMail& mail);
// Whether an HTTP request's target (its query aside) is one of the links' pages.
bool isMailLinkTarget(const QByteArray& target);

// The mail as a person reads it: "To:", "Subject:", the body, the link and a closing line.
QString mailText(const OutboxMail& mail, const QString& link, const QString& closing);
// Writes `text` as a new file in `folder`, named by the mail's time and kind, readable by its
// owner only (it carries a one-time code); gives its path. FileSystemException.
QString writeMailFile(const QString& folder, const OutboxMail& mail, const QString& text);

// The whole HTTP response to the request read so far into `received` (head and body); none
// while the request is still coming. Malformed or oversized requests get their refusal.
std::optional<QByteArray> answerMailLinkRequest(const std::shared_ptr<AccountStore>& accounts,
                                                const QByteArray& received);

}  // namespace quorvel::cloud
