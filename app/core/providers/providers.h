#pragma once

// The provider container: all application state, created lazily and shared by key.
//
//   // Declared once, in the feature's providers header:
//   inline const Provider<QString> businessIdProvider{"businessIdProvider",
//       [](Ref& ref) { return ref.watch(userDocProvider).valueOrNull() ? ... : QString(); }};
//   inline const StreamProvider<Settings> settingsProvider{"settingsProvider",
//       [](Ref ref) { return settingsStream(ref.watch(businessIdProvider)); },
//       {.autoDispose = true}};
//   inline const FutureProvider<Ledger> ledgerProvider{"ledgerProvider",
//       [](Ref ref) -> QCoro::Task<Ledger> { co_return co_await openLedger(); }};
//   inline const ProviderFamily<Provider<Repo>, QString> repoProvider{"repoProvider",
//       [](Ref& ref, const QString& businessId) { return Repo(businessId); }};
//
//   // A view model holds the container and its subscriptions:
//   ProviderContainer container;                         // or with overrides, in tests:
//   ProviderContainer test({businessIdProvider.overrideWithValue(u"b1"_qs)});
//   AsyncValue<Settings> now = container.read(settingsProvider);
//   ProviderSubscription sub = container.listen(settingsProvider,
//       [this](const AsyncValue<Settings>& next) { update(next); }, /*fireImmediately=*/true);
//   container.invalidate(settingsProvider);               // rebuild (refresh on request)
//
// Watching (Ref::watch) makes a provider rebuild when what it watched changes; plain values
// tell their watchers only when the new value differs. Auto-dispose providers go soon after
// nothing listens or watches (Ref::keepAlive holds them). A failed provider stays failed until
// invalidated. Destroying or dispose()-ing the container disposes every provider.

#include "core/providers/async_value.h"
#include "core/providers/completer.h"
#include "core/providers/future_provider.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream.h"
#include "core/providers/stream_provider.h"
