#pragma once

#include "core/providers/provider_key.h"
#include "core/providers/provider_options.h"
#include "core/providers/provider_override.h"

#include <memory>
#include <string>
#include <utility>

namespace quorvel {

// Providers of one kind keyed by a value (a business id, a training flag, a pair of both):
// family(arg) gives the member provider for arg; equal args name the same entry. The argument
// type needs operator< (a struct can default operator<=>).
//
//   inline const ProviderFamily<Provider<Repo>, QString> repoProvider{
//       "repoProvider", [](Ref& ref, const QString& businessId) { return Repo(businessId); }};
//   container.read(repoProvider(u"b1"_qs));
template <class Member, class A>
class ProviderFamily {
 public:
  using FamilyBuilder = typename Member::template FamilyBuilder<A>;

  ProviderFamily(std::string name, FamilyBuilder build, ProviderOptions options = {})
      : key_{provider_detail::newDefinition(), nullptr},
        name_(std::move(name)),
        build_(std::move(build)),
        options_(options) {}

  Member operator()(A arg) const {
    auto typedArg = std::make_shared<const provider_detail::TypedFamilyArg<A>>(std::move(arg));
    provider_detail::ProviderKey key{key_.definition, typedArg};
    return Member(std::move(key), name_ + "(" + typedArg->describe() + ")",
                  Member::bindArg(build_, typedArg->value), options_);
  }

  // Replaces every member (a member's own override, made from family(arg), wins over this).
  ProviderOverride overrideWith(FamilyBuilder build) const {
    ProviderOverride result;
    result.key = key_;
    result.wholeFamily = true;
    result.payload = [build = std::move(build)](const provider_detail::FamilyArg* arg) -> std::shared_ptr<const void> {
      const auto& value = static_cast<const provider_detail::TypedFamilyArg<A>*>(arg)->value;
      return std::make_shared<const typename Member::Builder>(Member::bindArg(build, value));
    };
    return result;
  }

  const provider_detail::ProviderKey& key() const { return key_; }
  const std::string& name() const { return name_; }
  bool isFamily() const { return true; }

 private:
  provider_detail::ProviderKey key_;
  std::string name_;
  FamilyBuilder build_;
  ProviderOptions options_;
};

}  // namespace quorvel
