#pragma once

// One mail handed to an SMTP relay through libcurl, over TLS only: "smtps://" speaks TLS from the
// start, "smtp://" must be switched to TLS with STARTTLS before anything of the mail is sent; a
// relay that refuses is refused. Blocking: quorvel-cloud calls it on a worker thread.

#include <string>

namespace quorvel::cloudserver {

struct SmtpRelay {
  std::string url;       // smtp://host:port or smtps://host:port
  std::string from;      // the envelope and "From:" address
  std::string username;  // empty: no sign-in
  std::string password;
  std::string certificateAuthority;  // a PEM file; empty: the system's authorities
  long timeoutSeconds = 60;

  // Once, on the main thread, before any send.
  static void initialise();
  // Sends `subject` and `text` to `to`. NetworkException with the relay's refusal or the
  // transfer's error; nothing is sent in the clear.
  void send(const std::string& to, const std::string& subject, const std::string& text) const;
};

}  // namespace quorvel::cloudserver
