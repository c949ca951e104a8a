#include "core/data/firestore/access_rules.h"

#include "core/platform/clock.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace quorvel::cloud {
namespace {

struct Request {
  const MaybeAuth& auth;
  std::vector<std::string> ids;  // the wildcard segments of the matched pattern, in order
  const std::optional<ValueMap>* before = nullptr;
  const std::optional<ValueMap>* after = nullptr;
  const AccessRules::Lookup& lookup;
};

using Rule = bool (*)(const Request&);

bool signedIn(const Request& r) { return r.auth.has_value() && !r.auth->uid.empty(); }
bool isSelf(const Request& r, const std::string& uid) { return signedIn(r) && !uid.empty() && r.auth->uid == uid; }

// A restaurant's id is its owner's uid.
bool isOwner(const Request& r, const std::string& businessId) { return isSelf(r, businessId); }

std::optional<ValueMap> memberRecord(const Request& r, const std::string& businessId) {
  if (!signedIn(r) || businessId.empty()) return std::nullopt;
  return r.lookup(ResourcePath::parse("businesses/" + businessId + "/members/" + r.auth->uid));
}

std::string textField(const ValueMap& data, std::string_view key) {
  const Value* value = data.find(key);
  return value && value->isText() ? value->asText() : std::string();
}

// Owner, or anyone with a member record in the restaurant, whatever its status.
bool isMember(const Request& r, const std::string& businessId) {
  return isOwner(r, businessId) || memberRecord(r, businessId).has_value();
}

bool isActiveMember(const Request& r, const std::string& businessId) {
  if (isOwner(r, businessId)) return true;
  const auto member = memberRecord(r, businessId);
  return member && textField(*member, "status") == "active";
}

bool hasSwitch(const Request& r, const std::string& businessId, std::string_view key) {
  if (isOwner(r, businessId)) return true;
  const auto member = memberRecord(r, businessId);
  if (!member || textField(*member, "status") != "active") return false;
  const Value* permissions = member->find("permissions");
  const Value* on = permissions && permissions->isMap() ? permissions->asMap().find(key) : nullptr;
  return on && on->isBool() && on->asBool();
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

const ValueMap* afterData(const Request& r) { return r.after && *r.after ? &**r.after : nullptr; }
const ValueMap* beforeData(const Request& r) { return r.before && *r.before ? &**r.before : nullptr; }

bool sameField(const ValueMap& a, const ValueMap& b, std::string_view key) {
  const Value* x = a.find(key);
  const Value* y = b.find(key);
  return x && y && *x == *y;
}

// The pending, unexpired invite a joining person names, sent to their own e-mail address.
std::optional<ValueMap> invitePendingFor(const Request& r, const std::string& businessId, const std::string& code) {
  if (!signedIn(r) || code.empty() || !isValidSegment(code)) return std::nullopt;
  auto invite = r.lookup(ResourcePath::parse("businesses/" + businessId + "/invites/" + code));
  if (!invite || textField(*invite, "status") != "pending") return std::nullopt;
  const Value* expires = invite->find("expiresAt");
  if (!expires || !expires->isTimestamp() || !(Clock::current().now() < expires->asTimestamp())) return std::nullopt;
  if (r.auth->email.empty() || lower(textField(*invite, "email")) != lower(r.auth->email)) return std::nullopt;
  return invite;
}

// ---- the rules --------------------------------------------------------------------------------

bool nobody(const Request&) { return false; }
bool anyone(const Request&) { return true; }
bool selfFirst(const Request& r) { return isSelf(r, r.ids[0]); }
bool ownerOfBusiness(const Request& r) { return isOwner(r, r.ids[0]); }
bool memberOfBusiness(const Request& r) { return isMember(r, r.ids[0]); }
bool activeMemberOfBusiness(const Request& r) { return isActiveMember(r, r.ids[0]); }

template <const char* Key>
bool switchOfBusiness(const Request& r) {
  return hasSwitch(r, r.ids[0], Key);
}
constexpr char menuWrite[] = "menuWrite";
constexpr char tablesWrite[] = "tablesWrite";
constexpr char printersWrite[] = "printersWrite";
constexpr char closingTasksWrite[] = "closingTasksWrite";
constexpr char settingsWrite[] = "settingsWrite";

// A person's own record, written by that person only. Once made, only the acceptance fields
// change: the uid, e-mail and restaurant it names never do, and it is never deleted from a device.
bool writeUser(const Request& r) {
  if (!selfFirst(r)) return false;
  const ValueMap* before = beforeData(r);
  const ValueMap* after = afterData(r);
  if (!before) return after != nullptr;
  if (!after) return false;
  auto changeable = [](std::string_view key) {
    return key == "acceptedTermsVersion" || key == "acceptedPrivacyVersion" || key == "acceptedAt";
  };
  for (const auto& entry : *before)
    if (!changeable(entry.key) && !sameField(*before, *after, entry.key)) return false;
  for (const auto& entry : *after)
    if (!changeable(entry.key) && !before->contains(entry.key)) return false;
  return true;
}

bool readSettings(const Request& r) { return isActiveMember(r, r.ids[0]); }

// The same value, or absent, on both sides.
bool fieldUnchanged(const Request& r, std::string_view key) {
  const ValueMap* before = beforeData(r);
  const ValueMap* after = afterData(r);
  const Value* was = before ? before->find(key) : nullptr;
  const Value* now = after ? after->find(key) : nullptr;
  return was == now || (was && now && *was == *now);
}

// Each save of the setup document is allowed by what it changes. The store hours name the
// business days of every till: only the owner changes them. The default delivery fee, alone, is
// remembered by any active member taking a delivery order. Everything else needs the settings switch.
bool writeSetup(const Request& r) {
  if (isOwner(r, r.ids[0])) return true;
  if (!fieldUnchanged(r, "storeHours")) return false;
  const ValueMap* before = beforeData(r);
  const ValueMap* after = afterData(r);
  bool onlyDeliveryFee = after != nullptr;
  const auto changedBesidesFee = [&](const ValueMap* side) {
    if (side)
      for (const auto& entry : *side)
        if (entry.key != "deliveryFee" && !fieldUnchanged(r, entry.key)) return true;
    return false;
  };
  if (changedBesidesFee(before) || changedBesidesFee(after)) onlyDeliveryFee = false;
  if (onlyDeliveryFee && isActiveMember(r, r.ids[0])) return true;
  return hasSwitch(r, r.ids[0], settingsWrite);
}

bool writeSettings(const Request& r) {
  const std::string& document = r.ids[1];
  if (document == "setup") return writeSetup(r);
  if (document == "receiptLayout") return hasSwitch(r, r.ids[0], settingsWrite);
  if (document == "tableConfig") return hasSwitch(r, r.ids[0], tablesWrite);
  if (document == "menuNames") return hasSwitch(r, r.ids[0], menuWrite);
  if (document == "closingTasks") return hasSwitch(r, r.ids[0], closingTasksWrite);
  return isOwner(r, r.ids[0]);
}

// Members read the staff list; everyone reads their own record (the standing screen needs it).
bool readMember(const Request& r) { return isActiveMember(r, r.ids[0]) || isSelf(r, r.ids[1]); }

// Staff changes are the owner's. The one exception is joining: a person creates their own
// record, unverified, from a pending invite sent to their own address, with the invite's role.
bool writeMember(const Request& r) {
  if (isOwner(r, r.ids[0])) return true;
  const ValueMap* after = afterData(r);
  if (beforeData(r) || !after || !isSelf(r, r.ids[1])) return false;
  if (textField(*after, "status") != "unverified") return false;
  const auto invite = invitePendingFor(r, r.ids[0], textField(*after, "inviteCode"));
  if (!invite || lower(textField(*after, "email")) != lower(textField(*invite, "email"))) return false;
  return sameField(*after, *invite, "roleId") && sameField(*after, *invite, "permissions") &&
         sameField(*after, *invite, "maxDiscountPercent") && textField(*after, "role") == textField(*invite, "roleName");
}

bool readMemberPrefs(const Request& r) { return isSelf(r, r.ids[1]) || isOwner(r, r.ids[0]); }
bool writeMemberPrefs(const Request& r) { return isSelf(r, r.ids[1]) && isActiveMember(r, r.ids[0]); }

// An invite is read by its code, which is its secret, also before the person has an account,
// but only while it can still be used; afterwards only the owner reads it.
bool readInvite(const Request& r) {
  if (isOwner(r, r.ids[0])) return true;
  if (!isValidSegment(r.ids[1])) return false;
  const auto invite = r.lookup(ResourcePath::parse("businesses/" + r.ids[0] + "/invites/" + r.ids[1]));
  if (!invite || textField(*invite, "status") != "pending") return false;
  const Value* expires = invite->find("expiresAt");
  return expires && expires->isTimestamp() && Clock::current().now() < expires->asTimestamp();
}
bool listInvites(const Request& r) { return isOwner(r, r.ids[0]); }
bool writeInvite(const Request& r) {
  if (isOwner(r, r.ids[0])) return true;
  // Joining marks the invite used by the joining person and changes nothing else.
  const ValueMap* before = beforeData(r);
  const ValueMap* after = afterData(r);
  if (!before || !after || !invitePendingFor(r, r.ids[0], r.ids[1])) return false;
  if (textField(*after, "status") != "used" || textField(*after, "usedByUid") != r.auth->uid) return false;
  for (const auto& entry : *before)
    if (entry.key != "status" && !sameField(*before, *after, entry.key)) return false;
  for (const auto& entry : *after)
    if (entry.key != "status" && entry.key != "usedByUid" && entry.key != "usedAt" && !before->contains(entry.key))
      return false;
  return true;
}

// A join code names one restaurant; only that restaurant's owner writes it, so a code that
// belongs to another restaurant cannot be taken over.
bool writeJoinCode(const Request& r) {
  if (!signedIn(r)) return false;
  if (const ValueMap* before = beforeData(r); before && !isOwner(r, textField(*before, "businessId"))) return false;
  if (const ValueMap* after = afterData(r); after && !isOwner(r, textField(*after, "businessId"))) return false;
  return true;
}

// Deleted-menu copies: made by whoever may change the menu (Delete Menu saves one first), but
// only the owner, who alone may restore one, lists them or deletes them. A copy is never
// changed once made, and overwriting one (even with an empty document) destroys it just as a
// delete would: only a new id is open to the menu's editors.
bool writeMenuCopy(const Request& r) {
  if (!afterData(r) || beforeData(r)) return ownerOfBusiness(r);
  return switchOfBusiness<menuWrite>(r);
}

bool createReport(const Request& r) { return !beforeData(r) && afterData(r) && isMember(r, r.ids[0]); }
bool createSignupReport(const Request& r) { return !beforeData(r) && afterData(r) && signedIn(r); }
bool writeReportQuota(const Request& r) { return afterData(r) && isMember(r, r.ids[0]); }
bool writeSignupQuota(const Request& r) { return afterData(r) && isSelf(r, r.ids[0]); }

struct Entry {
  std::string_view pattern;  // "*" matches one id
  Rule get;
  Rule list;
  Rule write;
};

// clang-format off
constexpr Entry rules[] = {
  // pattern                                   get                      list                     write
  {"users/*",                                  selfFirst,               nobody,                  writeUser},
  {"joinCodes/*",                              anyone,                  nobody,                  writeJoinCode},
  {"businesses/*",                             memberOfBusiness,        nobody,                  ownerOfBusiness},
  {"businesses/*/settings/*",                  readSettings,            readSettings,            writeSettings},
  {"businesses/*/members/*",                   readMember,              activeMemberOfBusiness,  writeMember},
  {"businesses/*/members/*/prefs/*",           readMemberPrefs,         nobody,                  writeMemberPrefs},
  {"businesses/*/invites/*",                   readInvite,              listInvites,             writeInvite},
  {"businesses/*/roles/*",                     activeMemberOfBusiness,  activeMemberOfBusiness,  ownerOfBusiness},
  {"businesses/*/printers/*",                  activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<printersWrite>},
  {"businesses/*/categories/*",                activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<menuWrite>},
  {"businesses/*/menuItems/*",                 activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<menuWrite>},
  {"businesses/*/choices/*",                   activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<menuWrite>},
  {"businesses/*/menuCopies/*",                activeMemberOfBusiness,  ownerOfBusiness,         writeMenuCopy},
  {"businesses/*/menuCopies/*/chunks/*",       activeMemberOfBusiness,  ownerOfBusiness,         writeMenuCopy},
  {"businesses/*/menuImportDrafts/*",          activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<menuWrite>},
  {"businesses/*/rooms/*",                     activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<tablesWrite>},
  {"businesses/*/tables/*",                    activeMemberOfBusiness,  activeMemberOfBusiness,  switchOfBusiness<tablesWrite>},
  {"businesses/*/devices/*",                   activeMemberOfBusiness,  activeMemberOfBusiness,  activeMemberOfBusiness},
  // A day's count of address lookups: kept by the lookup function, read by the staff.
  {"businesses/*/addressLookupDays/*",         activeMemberOfBusiness,  activeMemberOfBusiness,  nobody},
  {"errorReports/*/reports/*",                 nobody,                  nobody,                  createReport},
  {"errorReports/*/reportQuota/*",             nobody,                  nobody,                  writeReportQuota},
  {"signupErrorReports/*",                     nobody,                  nobody,                  createSignupReport},
  {"signupReportQuota/*/days/*",               nobody,                  nobody,                  writeSignupQuota},
};
// Uploaded files: menu-import pages, for those who may change the menu.
constexpr std::string_view menuImportUploads = "businesses/*/menu-import-temp";
// clang-format on

std::vector<std::string_view> split(std::string_view pattern) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto slash = pattern.find('/', start);
    parts.push_back(pattern.substr(start, slash == pattern.npos ? pattern.npos : slash - start));
    if (slash == pattern.npos) break;
    start = slash + 1;
  }
  return parts;
}

// Matches `segments` against a pattern's parts; fills the wildcard ids.
bool matches(const std::vector<std::string_view>& parts, const std::vector<std::string>& segments,
             std::vector<std::string>& ids) {
  if (parts.size() != segments.size()) return false;
  ids.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "*")
      ids.push_back(segments[i]);
    else if (parts[i] != segments[i])
      return false;
  }
  return true;
}

const Entry* find(const std::vector<std::string>& segments, std::vector<std::string>& ids) {
  // Every request is matched against them: split once.
  static const auto patterns = [] {
    std::vector<std::vector<std::string_view>> parts;
    for (const auto& entry : rules) parts.push_back(split(entry.pattern));
    return parts;
  }();
  for (std::size_t i = 0; i < std::size(rules); ++i)
    if (matches(patterns[i], segments, ids)) return &rules[i];
  return nullptr;
}

}  // namespace

bool AccessRules::mayGet(const ResourcePath& document, const MaybeAuth& auth, const Lookup& lookup) {
  std::vector<std::string> ids;
  const Entry* entry = find(document.segments(), ids);
  return entry && entry->get(Request{auth, ids, nullptr, nullptr, lookup});
}

bool AccessRules::mayList(const QuerySpec& query, const MaybeAuth& auth, const Lookup& lookup) {
  // Listing is asked for any document of the collection, none in particular.
  auto probe = query.collection.segments();
  probe.emplace_back("*");
  std::vector<std::string> ids;
  const Entry* entry = find(probe, ids);
  if (!entry) return false;
  ids.back().clear();
  return entry->list(Request{auth, ids, nullptr, nullptr, lookup});
}

bool AccessRules::mayWrite(const ResourcePath& document, const std::optional<ValueMap>& before,
                           const std::optional<ValueMap>& after, const MaybeAuth& auth, const Lookup& lookup) {
  std::vector<std::string> ids;
  const Entry* entry = find(document.segments(), ids);
  return entry && entry->write(Request{auth, ids, &before, &after, lookup});
}

bool AccessRules::mayUpload(const ResourcePath& file, const MaybeAuth& auth, const Lookup& lookup) {
  if (file.length() < 4) return false;
  std::vector<std::string> prefix(file.segments().begin(), file.segments().begin() + 3);
  std::vector<std::string> ids;
  if (!matches(split(menuImportUploads), prefix, ids)) return false;
  return hasSwitch(Request{auth, ids, nullptr, nullptr, lookup}, ids[0], menuWrite);
}

}  // namespace quorvel::cloud
