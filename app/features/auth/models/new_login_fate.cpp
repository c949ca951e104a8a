/*
 * Decides the fate of a new login after a failure, telling errors apart by rethrowing the stored
 * exception and catching it by type.
 */
#include "features/auth/models/new_login_fate.h"

#include "core/data/firestore/save_unconfirmed_exception.h"

namespace quorvel {

NewLoginFate newLoginFate(const std::exception_ptr& error, bool recordsConfirmed) {
  if (recordsConfirmed) return NewLoginFate::serverDecides;
  try {
    // std::rethrow_exception must not be given a null pointer; with no error the result is remove.
    if (error) std::rethrow_exception(error);
  } catch (const SaveUnconfirmedException&) {
    return NewLoginFate::keepAndTell;
  } catch (...) {
  }
  return NewLoginFate::remove;
}

}  // namespace quorvel
