/*
 * Builds references by chaining: business() starts from a root collection, and the other
 * restaurant-scoped methods extend what it returns, some through settings(), members(), roles() or
 * menuCopies(). joinCode() and user() start from the client again, because their collections are
 * siblings of "businesses". The only state is the shared client, so the methods can be called in
 * any order.
 */
#include "core/data/firestore/firestore_business_paths.h"

#include "core/data/firestore/cloud_client.h"

namespace quorvel::cloud {

// The client must not be null: business(), joinCode() and user() dereference it without a check.
FirestoreBusinessPaths::FirestoreBusinessPaths(std::shared_ptr<CloudClient> client) : client_(std::move(client)) {}

// Every restaurant-scoped reference below passes through here, so changing this root segment moves
// the whole tree. With the id "r1", this gives businesses/r1 and settings() gives
// businesses/r1/settings.
DocumentReference FirestoreBusinessPaths::business(std::string_view businessId) const {
  return client_->collection(ResourcePath().child("businesses")).doc(businessId);
}

CollectionReference FirestoreBusinessPaths::settings(std::string_view businessId) const {
  return business(businessId).collection("settings");
}

DocumentReference FirestoreBusinessPaths::closingTasks(std::string_view businessId) const {
  return settings(businessId).doc("closingTasks");
}

DocumentReference FirestoreBusinessPaths::menuNames(std::string_view businessId) const {
  return settings(businessId).doc("menuNames");
}

CollectionReference FirestoreBusinessPaths::members(std::string_view businessId) const {
  return business(businessId).collection("members");
}

DocumentReference FirestoreBusinessPaths::member(std::string_view businessId, std::string_view uid) const {
  return members(businessId).doc(uid);
}

// For restaurant "r1" and uid "u1" this is businesses/r1/members/u1/prefs/favourites: six
// segments, an even number, as a document path needs.
DocumentReference FirestoreBusinessPaths::memberFavourites(std::string_view businessId, std::string_view uid) const {
  return member(businessId, uid).collection("prefs").doc("favourites");
}

CollectionReference FirestoreBusinessPaths::menuImportDrafts(std::string_view businessId) const {
  return business(businessId).collection("menuImportDrafts");
}

CollectionReference FirestoreBusinessPaths::invites(std::string_view businessId) const {
  return business(businessId).collection("invites");
}

CollectionReference FirestoreBusinessPaths::roles(std::string_view businessId) const {
  return business(businessId).collection("roles");
}

DocumentReference FirestoreBusinessPaths::role(std::string_view businessId, std::string_view roleId) const {
  return roles(businessId).doc(roleId);
}

CollectionReference FirestoreBusinessPaths::printers(std::string_view businessId) const {
  return business(businessId).collection("printers");
}

CollectionReference FirestoreBusinessPaths::categories(std::string_view businessId) const {
  return business(businessId).collection("categories");
}

CollectionReference FirestoreBusinessPaths::menuCopies(std::string_view businessId) const {
  return business(businessId).collection("menuCopies");
}

DocumentReference FirestoreBusinessPaths::menuCopy(std::string_view businessId, std::string_view copyId) const {
  return menuCopies(businessId).doc(copyId);
}

// Firestore keeps sub-collections when their parent document is deleted, so removing a copy's
// document leaves its chunks behind unless they are deleted too.
CollectionReference FirestoreBusinessPaths::menuCopyChunks(std::string_view businessId, std::string_view copyId) const {
  return menuCopy(businessId, copyId).collection("chunks");
}

CollectionReference FirestoreBusinessPaths::menuItems(std::string_view businessId) const {
  return business(businessId).collection("menuItems");
}

CollectionReference FirestoreBusinessPaths::choices(std::string_view businessId) const {
  return business(businessId).collection("choices");
}

CollectionReference FirestoreBusinessPaths::rooms(std::string_view businessId) const {
  return business(businessId).collection("rooms");
}

CollectionReference FirestoreBusinessPaths::tables(std::string_view businessId) const {
  return business(businessId).collection("tables");
}

// The code itself is the document id, so a lookup needs no restaurant id, and two restaurants
// cannot hold the same code in separate documents.
DocumentReference FirestoreBusinessPaths::joinCode(std::string_view code) const {
  return client_->collection(ResourcePath().child("joinCodes")).doc(code);
}

DocumentReference FirestoreBusinessPaths::user(std::string_view uid) const {
  return client_->collection(ResourcePath().child("users")).doc(uid);
}

}  // namespace quorvel::cloud
