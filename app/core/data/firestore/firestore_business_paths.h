#pragma once

// The one place that spells the paths of a restaurant's document tree:
//   businesses/<restaurant id>
//     settings/{setup, receiptLayout, tableConfig, menuNames, closingTasks}
//     members/<uid>/prefs/favourites
//     invites, roles, printers, categories, menuItems, choices, menuCopies, rooms, tables,
//     devices, menuImportDrafts
//   users/<uid>, joinCodes/<code> (and joinCodes/_connection-probe), errorReports,
//   signupErrorReports, signupReportQuota
// Features ask here for the common segments; the rest of a path (a settings document, a
// restaurant's own sub-collections) they build from `business` or `settings`. Nothing is read;
// every id is checked as a path segment, so a bad one fails with "invalid-argument" instead of
// reaching another part of the tree.

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"

#include <memory>
#include <string_view>

namespace quorvel::cloud {

class CloudClient;

class FirestoreBusinessPaths {
 public:
  // `client` is the document client of the app's cloud connection.
  explicit FirestoreBusinessPaths(std::shared_ptr<CloudClient> client);

  DocumentReference business(std::string_view businessId) const;
  CollectionReference settings(std::string_view businessId) const;
  DocumentReference closingTasks(std::string_view businessId) const;
  DocumentReference menuNames(std::string_view businessId) const;
  CollectionReference members(std::string_view businessId) const;
  DocumentReference member(std::string_view businessId, std::string_view uid) const;
  DocumentReference memberFavourites(std::string_view businessId, std::string_view uid) const;
  CollectionReference invites(std::string_view businessId) const;
  CollectionReference roles(std::string_view businessId) const;
  DocumentReference role(std::string_view businessId, std::string_view roleId) const;
  CollectionReference printers(std::string_view businessId) const;
  CollectionReference categories(std::string_view businessId) const;
  CollectionReference menuItems(std::string_view businessId) const;
  CollectionReference choices(std::string_view businessId) const;
  // Deleted-menu copies: menuCopies/<copy id> with its chunks/<n> and chunks/catalog.
  CollectionReference menuCopies(std::string_view businessId) const;
  DocumentReference menuCopy(std::string_view businessId, std::string_view copyId) const;
  CollectionReference menuCopyChunks(std::string_view businessId, std::string_view copyId) const;
  // Drafts the menu-reading function keeps; the app reads, prunes and marks them.
  CollectionReference menuImportDrafts(std::string_view businessId) const;
  CollectionReference rooms(std::string_view businessId) const;
  CollectionReference tables(std::string_view businessId) const;
  // Top level, not under a restaurant.
  DocumentReference joinCode(std::string_view code) const;
  // A person's own record (also the connection probe while they are signed in).
  DocumentReference user(std::string_view uid) const;
  // The connection probe while nobody is signed in.
  static constexpr std::string_view kConnectionProbe = "_connection-probe";

 private:
  std::shared_ptr<CloudClient> client_;
};

}  // namespace quorvel::cloud
