/*
 * Tells who is signed in, in two ways: functions that ask the authentication client at the moment
 * of the call, and values that follow the auth state. The functions suit work that must record the
 * person acting now. SignedInEmailConfirmed joins the two, with the uid as its trigger and the
 * call-time reader as its source.
 */
#include "features/auth/providers/identity_providers.h"

#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "features/auth/providers/member_providers.h"

#include <QString>

namespace quorvel {
namespace {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

}  // namespace

const Provider<TextReader> currentUidProvider{"currentUidProvider", [](Ref& ref) {
  const auto auth = ref.watch(cloudAuthProvider);
  return TextReader([auth]() -> std::optional<std::string> {
    const auto login = auth->currentUser();
    if (!login) return std::nullopt;
    return login->uid;
  });
}};

const Provider<TextReader> currentActorNameProvider{"currentActorNameProvider", [](Ref& ref) {
  const auto auth = ref.watch(cloudAuthProvider);
  return TextReader([ref, auth]() -> std::optional<std::string> {
    const auto login = auth->currentUser();
    if (!login) return std::nullopt;
    // The function can outlive its provider, so the member is read only while the ref is mounted;
    // afterwards the login's own names serve. For example, a member name of two spaces and a login
    // name of "Ana " give "Ana".
    if (ref.mounted()) {
      const MemberValue member = ref.read(currentMemberProvider);
      if (const MaybeMember* known = member.valueOrNull(); known && *known) {
        std::string name = trimmed((*known)->displayName);
        if (!name.empty()) return name;
      }
    }
    std::string name = trimmed(login->displayName);
    if (!name.empty()) return name;
    return login->email;
  });
}};

const Provider<std::function<bool()>> emailVerifiedReaderProvider{"emailVerifiedReaderProvider", [](Ref& ref) {
  const auto auth = ref.watch(cloudAuthProvider);
  return std::function<bool()>([auth] {
    const auto login = auth->currentUser();
    return login && login->emailVerified;
  });
}};

const Provider<std::optional<std::string>> signedInUidProvider{"signedInUidProvider", [](Ref& ref) {
  const auto login = ref.watch(authStateProvider);
  const std::optional<cloud::AuthUser>* user = login.valueOrNull();
  if (!user || !*user) return std::optional<std::string>();
  return std::optional<std::string>((*user)->uid);
}};

bool SignedInEmailConfirmed::build(Ref& ref) {
  // The value is dropped on purpose: watching it makes build run again for another uid, which
  // replaces a true left by markConfirmed.
  ref.watch(signedInUidProvider);
  return ref.read(emailVerifiedReaderProvider)();
}

const NotifierProvider<SignedInEmailConfirmed> signedInEmailConfirmedProvider{"signedInEmailConfirmedProvider"};

}  // namespace quorvel
