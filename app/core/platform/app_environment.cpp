#include "core/platform/app_environment.h"

#include "core/errors/exceptions.h"

#include <optional>

namespace quorvel {
namespace {

std::optional<AppEnvironment>& running() {
  static std::optional<AppEnvironment> environment;
  return environment;
}

}  // namespace

std::string environmentName(AppEnvironment environment) {
  switch (environment) {
    case AppEnvironment::dev:
      return "dev";
    case AppEnvironment::prod:
      return "prod";
  }
  return "prod";
}

bool isRelease(AppEnvironment environment) { return environment == AppEnvironment::prod; }

void enterEnvironment(AppEnvironment environment) {
  auto& current = running();
  if (current && *current != environment) {
    throw StateError("Already running in " + environmentName(*current) + ".");
  }
  current = environment;
}

AppEnvironment runningEnvironment() {
  const auto& current = running();
  if (!current) throw StateError("No environment: Quorvel was not started through runQuorvel.");
  return *current;
}

testing::ScopedNoEnvironment::ScopedNoEnvironment() : saved_(running() ? int(*running()) : -1) { running().reset(); }

testing::ScopedNoEnvironment::~ScopedNoEnvironment() {
  if (saved_ < 0) {
    running().reset();
  } else {
    running() = AppEnvironment(saved_);
  }
}

}  // namespace quorvel
