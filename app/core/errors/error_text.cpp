/*
 * Rethrows a stored error to read its own text, with fixed texts for a null pointer and for a
 * thrown value that is not a standard exception.
 */
#include "core/errors/error_text.h"

namespace quorvel {

QString errorText(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("no error");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace quorvel
