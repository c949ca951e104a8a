#pragma once

// A new restaurant's starter menu written through the menu's own write steps, so the rules that
// hold for every later edit hold for it too.

#include "core/data/firestore/collection_reference.h"

namespace quorvel {

class SetUpWrite;

// The starter categories (no choices linked) and the preset choices, each put as stored by the
// write steps; the name guard counts as read and is not touched.
void seedStarterMenu(SetUpWrite& write, const cloud::CollectionReference& categories,
                     const cloud::CollectionReference& choices);

}  // namespace quorvel
