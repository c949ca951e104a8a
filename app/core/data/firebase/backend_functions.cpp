/*
 * Runs the backend's callable functions and turns their outcomes into HTTP-style answers. A
 * device's request crosses its network link into call(), which awaits menu imports and address
 * lookups itself and leaves the rest to handle(). Both check the ID token before they look at the
 * body. The two functions that remove people take the caller's uid as the restaurant's id, collect
 * their document removals in one list, commit it and delete the login last. They refuse by
 * throwing, and handle() turns that into an answer.
 */
#include "core/data/firebase/backend_functions.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/function_refusal.h"
#include "core/data/firebase/parse_menu_import.h"
#include "core/data/firestore/document_store.h"
#include "core/errors/error_types.h"

#include <nlohmann/json.hpp>

namespace quorvel::cloud {
namespace {

using Refusal = FunctionRefusal;

Refusal invalidArgument(std::string message) { return FunctionRefusal::invalidArgument(std::move(message)); }
Refusal permissionDenied(std::string message) { return FunctionRefusal::permissionDenied(std::move(message)); }
Refusal failedPrecondition(std::string message) { return FunctionRefusal::failedPrecondition(std::move(message)); }
Refusal notFound(std::string message) { return FunctionRefusal::notFound(std::move(message)); }

ResourcePath businessPath(const std::string& businessId) { return ResourcePath().child("businesses").child(businessId); }
// The owner's uid is also the restaurant's id, so the owner's own record is at
// businesses/X/members/X. The functions below take that record as the sign of a finished set-up.
ResourcePath memberPath(const std::string& businessId, const std::string& uid) {
  return businessPath(businessId).child("members").child(uid);
}
ResourcePath userPath(const std::string& uid) { return ResourcePath().child("users").child(uid); }

// The restaurant a user document names, or "" when it names none.
std::string restaurantOfUser(const DocumentStore& documents, const std::string& uid) {
  // The document is held in a local variable because the pointer found below points into it.
  const auto user = documents.adminRead(userPath(uid)).data;
  const Value* businessId = user ? user->find("businessId") : nullptr;
  return businessId && businessId->isText() ? businessId->asText() : std::string();
}

// Only builds the list. Nothing is removed until the caller commits it, so further removals can be
// added to go in the same commit.
WriteList removalOfTree(const DocumentStore& documents, const ResourcePath& root) {
  WriteList writes;
  for (const auto& path : documents.adminListTree(root)) writes.push_back(WriteOperation{WriteOperation::Kind::remove, path, {}});
  return writes;
}

// The owner (whose uid is the restaurant's id) removes one of their staff: the member record
// with its preferences, and the person's user document and login when those belong to this
// restaurant, so removing someone never reaches another restaurant's person.
nlohmann::json removeStaffMember(DocumentStore& documents, AccountStore& accounts, const RequestAuth& caller,
                                 const nlohmann::json& data) {
  // Data that isn't an object gets the end iterator and fails the same check as a missing uid. The
  // segment check is needed because the uid becomes part of document paths.
  const auto uid = data.is_object() ? data.find("uid") : data.end();
  if (uid == data.end() || !uid->is_string() || !isValidSegment(uid->get<std::string>()))
    throw invalidArgument("The member's uid is missing or not valid.");
  const std::string memberUid = uid->get<std::string>();
  const std::string businessId = caller.uid;
  // The caller counts as an owner only if both the restaurant and its owner record exist under the
  // caller's own uid. A staff member's uid is not a restaurant's id, so staff are refused here.
  if (!documents.adminRead(businessPath(businessId)).data || !documents.adminRead(memberPath(businessId, businessId)).data)
    throw permissionDenied("Only the restaurant's owner can remove staff.");
  if (memberUid == caller.uid) throw failedPrecondition("The owner can't be removed.");
  if (!documents.adminRead(memberPath(businessId, memberUid)).data)
    throw notFound("That person is not on this restaurant's staff.");

  WriteList writes = removalOfTree(documents, memberPath(businessId, memberUid));
  // Must be read before the commit, which removes the user document the answer comes from; the
  // result is used again afterwards to decide about the login.
  const bool personOfThisRestaurant = restaurantOfUser(documents, memberUid) == businessId;
  if (personOfThisRestaurant) writes.push_back(WriteOperation{WriteOperation::Kind::remove, userPath(memberUid), {}});
  documents.adminCommit(writes);
  // Comes after the commit, so a commit that throws leaves the login in place. The lookup covers a
  // person whose account is already gone.
  if (personOfThisRestaurant && accounts.account(memberUid)) accounts.deleteAccount(memberUid);
  return nlohmann::json::object();
}

// Removes what an owner's registration left when its set-up never finished (no owner member
// record): the restaurant's documents, its join codes, the user document and the login. A
// person whose user document names another restaurant is staff, never cleaned up here.
nlohmann::json cleanupFailedRegistration(DocumentStore& documents, AccountStore& accounts, const RequestAuth& caller) {
  const std::string businessId = caller.uid;
  if (documents.adminRead(memberPath(businessId, businessId)).data)
    throw failedPrecondition("The restaurant set-up finished; there is nothing to clean up.");
  const std::string named = restaurantOfUser(documents, caller.uid);
  // An empty name is let through, because set-up may have stopped before the user document named a
  // restaurant.
  if (!named.empty() && named != businessId) throw permissionDenied("Only an unfinished registration can be removed.");

  WriteList writes = removalOfTree(documents, businessPath(businessId));
  // Join codes are in a top-level collection outside the restaurant's tree, so the removal above
  // doesn't reach them and they are found by the restaurant id they carry.
  QuerySpec codes;
  codes.collection = ResourcePath().child("joinCodes");
  codes.filters.push_back(QueryFilter{"businessId", QueryFilter::Op::equal, Value(businessId)});
  for (const auto& [path, code] : documents.adminQuery(codes))
    writes.push_back(WriteOperation{WriteOperation::Kind::remove, path, {}});
  writes.push_back(WriteOperation{WriteOperation::Kind::remove, userPath(caller.uid), {}});
  documents.adminCommit(writes);
  // The caller needs this login to call again, so it goes only once the documents have been
  // removed.
  if (accounts.account(caller.uid)) accounts.deleteAccount(caller.uid);
  return nlohmann::json::object();
}

}  // namespace

// The nested braces make an object with one key, so an empty result is sent as {"result":{}}.
FunctionResponse resultAnswer(const nlohmann::json& result) {
  return FunctionResponse{200, QByteArray::fromStdString(nlohmann::json{{"result", result}}.dump()), "application/json"};
}

// The refusal carries two codes: the number becomes the HTTP status and the word goes into the
// body, as with 401 and "UNAUTHENTICATED".
FunctionResponse refusalAnswer(const FunctionRefusal& refusal) {
  const nlohmann::json body{{"error", {{"message", refusal.message}, {"status", refusal.callableStatus}}}};
  return FunctionResponse{refusal.status, QByteArray::fromStdString(body.dump()), "application/json"};
}

BackendFunctions::BackendFunctions(std::shared_ptr<DocumentStore> documents, std::shared_ptr<AccountStore> accounts,
                                   std::shared_ptr<UploadStore> uploads)
    : documents_(std::move(documents)), accounts_(std::move(accounts)), uploads_(std::move(uploads)) {}

bool BackendFunctions::serves(const std::string& functionName) {
  return functionName == "removeStaffMember" || functionName == "cleanupFailedRegistration" ||
         functionName == kParseMenuImportFunction || functionName == kAddressLookupFunction;
}

void BackendFunctions::setAddressLookup(std::optional<AddressLookupSettings> settings) {
  // Puts a new AddressLookup in place instead of changing the old one, so nothing the old one held
  // carries over to later calls.
  addressLookup_ = std::make_shared<AddressLookup>(std::move(settings));
}

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once it is suspended.
QCoro::Task<FunctionResponse> BackendFunctions::call(std::string functionName, QByteArray jsonBody,
                                                     std::string bearerToken, std::chrono::milliseconds callerWaits) {
  const bool lookup = functionName == kAddressLookupFunction;
  // Besides the functions that answer at once, this sends unknown names to handle(), and menu
  // imports when there is no upload store; handle() refuses both.
  if (!lookup && (functionName != kParseMenuImportFunction || !uploads_))
    co_return handle(functionName, jsonBody, bearerToken);
  // Keeps this object alive while the coroutine is suspended. It requires that the object is owned
  // by a shared_ptr, otherwise shared_from_this() throws.
  const auto self = shared_from_this();
  RequestAuth caller;
  try {
    caller = accounts_->verifyIdToken(bearerToken);
  } catch (const AuthException&) {
    co_return refusalAnswer(Refusal{401, "UNAUTHENTICATED", "The request does not carry a valid ID token."});
  }
  auto body = nlohmann::json::parse(jsonBody.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("data"))
    co_return refusalAnswer(invalidArgument("The request body must be a JSON object with \"data\"."));
  if (lookup) {
    auto looking = AddressLookup::answer(addressLookup_, documents_, caller, std::move(body.at("data")), callerWaits);
    co_return co_await std::move(looking);
  }
  // A tenth of the caller's wait (at most 30 seconds) is left for the answer to travel back.
  const auto margin = std::min<std::chrono::milliseconds>(callerWaits / 10, std::chrono::seconds(30));
  // A caller waiting 60 seconds leaves a margin of 6, so the reading gets 54. From 300 seconds on
  // the margin stays at 30, so a wait of 600 leaves 570.
  auto reading = parseMenuImport(documents_, uploads_, caller, std::move(body.at("data")), callerWaits - margin);
  co_return co_await std::move(reading);
}

FunctionResponse BackendFunctions::handle(const std::string& functionName, const QByteArray& jsonBody,
                                          const std::string& bearerToken) {
  const bool known = functionName == "removeStaffMember" || functionName == "cleanupFailedRegistration";
  // Names are checked before the token, so a function not answered here gets the same refusal
  // whoever asks.
  if (functionName == kParseMenuImportFunction || functionName == kAddressLookupFunction)
    return refusalAnswer(failedPrecondition("Function " + functionName + " answers only asynchronously."));
  if (!known) return refusalAnswer(notFound("Function " + functionName + " is not served here."));

  RequestAuth caller;
  try {
    caller = accounts_->verifyIdToken(bearerToken);
  } catch (const AuthException&) {
    // Missing, expired, forged or of a deleted account: the caller may refresh and retry.
    return refusalAnswer(Refusal{401, "UNAUTHENTICATED", "The request does not carry a valid ID token."});
  }

  // Malformed JSON gives a discarded value instead of an exception. A "data" of null passes this
  // check, so a function that needs fields has to test for them itself.
  const auto body = nlohmann::json::parse(jsonBody.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("data"))
    return refusalAnswer(invalidArgument("The request body must be a JSON object with \"data\"."));
  try {
    // The check on known names leaves just two possibilities, so the second branch stands for
    // everything but removeStaffMember. A name added to that check needs a branch of its own here,
    // or it would run the clean-up.
    const nlohmann::json result = functionName == "removeStaffMember"
                                      ? removeStaffMember(*documents_, *accounts_, caller, body.at("data"))
                                      : cleanupFailedRegistration(*documents_, *accounts_, caller);
    return resultAnswer(result);
  } catch (const Refusal& refusal) {
    // Deliberate refusals are caught first and keep their own status and message; other standard
    // exceptions end in the general 500 below.
    return refusalAnswer(refusal);
  } catch (const std::exception&) {
    // The caller sees a server failure, never the server's inner details.
    return refusalAnswer(Refusal{500, "INTERNAL", "INTERNAL"});
  }
}

QCoro::Task<FunctionResponse> InProcessFunctionEndpoint::post(std::string functionName, QByteArray jsonBody,
                                                              std::string bearerToken,
                                                              std::chrono::milliseconds timeout) {
  const auto functions = functions_;
  const auto link = link_;
  if (!link->online()) throw NetworkException("The functions endpoint can't be reached: this device is offline.");
  // The link can drop while the request is crossing, which is why it is checked again afterwards.
  co_await link_->hop();
  if (!link->online()) throw NetworkException("The functions endpoint can't be reached: this device is offline.");
  // Timing starts after the first crossing, so neither hop counts towards the time-out. The steady
  // clock is not affected by changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  auto answering = functions->call(functionName, std::move(jsonBody), std::move(bearerToken), timeout);
  // The answer is awaited to its end and the time compared only then. With a time-out of 60
  // seconds, an answer after 61 is dropped and the caller gets an exception, but whatever the
  // function changed stays changed.
  FunctionResponse response = co_await std::move(answering);
  // The caller's time-out holds here as it would over a network.
  if (std::chrono::steady_clock::now() - started > timeout)
    throw NetworkException("The request to " + functionName + " timed out after " +
                               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                               " seconds.",
                           true);
  co_await link_->hop();
  co_return response;
}

}  // namespace quorvel::cloud
