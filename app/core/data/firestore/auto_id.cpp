/*
 * Builds an id by drawing 20 characters independently from a 62-character alphabet.
 */
#include "core/data/firestore/auto_id.h"

#include <QRandomGenerator>

namespace quorvel::cloud {

std::string newAutoId() {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  id.reserve(20);
  // sizeof counts the closing null, so 63 - 1 makes bounded() give 0 to 61.
  for (int i = 0; i < 20; ++i) id += alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
  return id;
}

}  // namespace quorvel::cloud
