#pragma once

// Makes sure a new restaurant has what it needs in the cloud: its document, the setup document
// (country, currency, tax), the owner's member record, the starter menu, an empty closing
// checklist and a join code. Safe to run again: it reads what exists first and creates only
// what is missing, except the setup fields and the owner's record, which it always writes.

#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/value.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

struct DefaultBusiness {
  std::string businessId;  // the owner's uid
  std::string businessName;
  std::string ownerUid;
  std::string ownerEmail;
  std::string ownerDisplayName;
  std::string countryCode;
  std::string countryName;
  std::optional<std::string> provinceCode;
  std::optional<std::string> provinceName;
  std::string currencyCode;
  std::string currencySymbol;
  double taxRate = 0.0;
};

class FirestoreBusinessBootstrap {
 public:
  static constexpr int kJoinCodeDraws = 20;
  // Writes the starter menu (starter_menu.h) into the categories and choices collections inside
  // the set-up transaction; the menu feature gives it, so the menu's own write steps check it.
  using MenuSeed = std::function<void(SetUpWrite&, const cloud::CollectionReference& categories,
                                      const cloud::CollectionReference& choices)>;

  // `drawDigits` gives the four digits of each candidate join code (secure random by default).
  FirestoreBusinessBootstrap(std::shared_ptr<cloud::CloudClient> client, MenuSeed seedMenu,
                             std::function<int()> drawDigits = {});

  QCoro::Task<void> ensureDefaultBusiness(std::shared_ptr<OnlineWriter> writer, DefaultBusiness business) const;
  // The restaurant's join code: the stored one when usable, else a new free one saved for it.
  QCoro::Task<std::string> ensureJoinCode(std::shared_ptr<OnlineWriter> writer, std::string businessId,
                                          std::string businessName) const;

  static cloud::ValueMap initialBusinessData(const std::string& businessId, const std::string& name);
  static cloud::ValueMap ownerMemberData(const std::string& displayName, const std::string& email,
                                         const std::string& uid);

 private:
  static QCoro::Task<void> runEnsureDefault(std::shared_ptr<cloud::CloudClient> client, MenuSeed seedMenu,
                                            std::function<int()> draw,
                                            std::shared_ptr<OnlineWriter> writer, DefaultBusiness business);
  static QCoro::Task<std::string> runEnsureJoinCode(std::shared_ptr<cloud::CloudClient> client,
                                                    std::function<int()> draw, std::shared_ptr<OnlineWriter> writer,
                                                    std::string businessId, std::string businessName);
  static QCoro::Task<std::string> drawFreeCandidate(std::shared_ptr<cloud::CloudClient> client,
                                                    std::function<int()> draw, std::string businessName);

  std::shared_ptr<cloud::CloudClient> client_;
  MenuSeed seedMenu_;
  std::function<int()> drawDigits_;
};

}  // namespace quorvel
