// "About & legal": the list's entries and version line, a document's read with its banner, its
// failure and "Try Again", the routes, the licence registry; then every page in a real window.
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/exceptions.h"
#include "core/platform/app_version_provider.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "core/routes/app_routes.h"
#include "features/legal/models/legal_document.h"
#include "features/legal/presentation/legal_document_model.h"
#include "features/legal/presentation/legal_list_model.h"
#include "features/legal/services/licence_registry.h"
#include "shared/widgets/provider_scope.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Runs the event loop a fixed ten times, so a continuation queued by one pass gets its turn in a
// later one. The bound means a read that never ends fails the expectations after it instead of
// hanging the test.
void settleLegal() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// Without a reader the model keeps its own, so the bundled text is what gets read. A given reader
// has to be in place before setSlug, since setting the slug starts the read.
QString bannerOf(const QString& slug, LegalDocumentModel::AssetReader reader = {}) {
  LegalDocumentModel model;
  if (reader) model.setAssetReader(std::move(reader));
  model.setSlug(slug);
  settleLegal();
  EXPECT_FALSE(model.loading());
  EXPECT_FALSE(model.failed()) << slug.toStdString();
  return model.banner();
}

TEST(LegalDocuments, RoutesAndSlugs) {
  EXPECT_EQ(routeOf(LegalDocument::terms), QStringLiteral("/legal/terms"));
  EXPECT_EQ(legalDocumentFromSlug(QStringLiteral("data-processing")), LegalDocument::dataProcessing);
  // Slugs match by exact case: "terms" names a document, "Terms" does not.
  EXPECT_FALSE(legalDocumentFromSlug(QStringLiteral("Terms")).has_value());
  EXPECT_FALSE(legalDocumentFromSlug(QStringLiteral("other")).has_value());

  AppRouter router;
  // The router learns which slugs exist only through this fact. For "/legal/Terms" the slug
  // "Terms" finds no document, the fact is false, and the move ends at the "/legal" list.
  router.setFactsSource([] {
    RedirectFacts facts;
    facts.isLegalDocument = [](const QString& slug) { return legalDocumentFromSlug(slug).has_value(); };
    return facts;
  });
  const std::pair<const char*, const char*> moves[] = {
      {"/legal/terms", "/legal/terms"}, {"/legal/Terms", "/legal"}, {"/legal/other", "/legal"}, {"/legal", "/legal"}};
  for (const auto& [from, to] : moves) {
    router.goForced(QString::fromUtf8(from));
    EXPECT_EQ(router.locationText(), QString::fromUtf8(to)) << from;
  }
}

TEST(LegalDocuments, EveryBundledDocumentReadsWithItsBanner) {
  struct Case {
    const char* slug;
    bool versioned;
  };
  for (const Case c : {Case{"terms", true}, Case{"privacy", true}, Case{"cookies", false}, Case{"data-processing", false}}) {
    const QString banner = bannerOf(QString::fromUtf8(c.slug));
    // Comparing with the flag checks both directions: the terms and privacy banners must open with
    // the version, and the other two must not.
    EXPECT_EQ(banner.startsWith(QStringLiteral("<b>Version 2026-10-12</b>")), c.versioned) << c.slug;
    // Each document states its version or date among its first four blocks.
    EXPECT_TRUE(banner.contains(QStringLiteral("12 October 2026"))) << c.slug << ": " << banner.toStdString();
  }
}

TEST(LegalDocuments, VersionLineShowsInTheBannerOnly) {
  // Builds a reader that ignores the path it is asked for and returns its own copy of the text.
  auto reader = [](const char* text) {
    return [t = QString::fromUtf8(text)](const QString&) { return t; };
  };
  LegalDocumentModel model;
  model.setAssetReader(reader("Last updated <today> & more\n\n# Scope\n\n| A | |\n|---|---|\n| 1 | 2 | 3 |"));
  model.setSlug(QStringLiteral("cookies"));
  settleLegal();
  // The banner is rich text, as the bold version shows, so the document's own <, > and & have to
  // arrive escaped. This document has no version, which leaves the "Last updated" paragraph as the
  // whole banner.
  EXPECT_EQ(model.banner(), QStringLiteral("Last updated &lt;today&gt; &amp; more"));
  // Three blocks went in: the paragraph, the heading and the table. Two rows remain because the
  // paragraph moved to the banner.
  ASSERT_EQ(model.blocks()->rows().size(), 2u);
  EXPECT_EQ(model.blocks()->rows()[0].kind, QStringLiteral("heading"));
  EXPECT_EQ(model.blocks()->rows()[0].level, 1);
  EXPECT_EQ(model.blocks()->rows()[1].kind, QStringLiteral("table"));
  // A table row: the first cell under "A", the blank header gives no label, the extra cell none.
  ASSERT_EQ(model.blocks()->rows()[1].cards.size(), 1);
  const QVariantList cells = model.blocks()->rows()[1].cards[0].toList();
  // The row is wider than its header, three cells against two, and the surplus cell is kept.
  ASSERT_EQ(cells.size(), 3);
  EXPECT_EQ(cells[0].toMap()[QStringLiteral("label")], QStringLiteral("A"));
  EXPECT_EQ(cells[1].toMap()[QStringLiteral("label")], QString());
  EXPECT_EQ(cells[2].toMap()[QStringLiteral("label")], QString());

  // An "updated" paragraph as the fifth block stays in the body; the banner has the version alone.
  model.setAssetReader(reader("# A\n\n## B\n\n## C\n\n## D\n\nUpdated often"));
  model.setSlug(QStringLiteral("terms"));
  settleLegal();
  // The text given here contains no version, so the banner's version comes from the chosen
  // document and not from what was read.
  EXPECT_EQ(model.banner(), QStringLiteral("<b>Version 2026-10-12</b>"));
  // Four headings and the paragraph, with nothing taken out of the body.
  EXPECT_EQ(model.blocks()->rows().size(), 5u);
}

TEST(LegalDocuments, FailedReadIsReportedAndTriedAgain) {
  testing::ScopedRecordingSink sink;
  int reads = 0;
  LegalDocumentModel model;
  // Throws on the first call only, so the second read can succeed. The counter is captured by
  // reference and must outlive the model, hence its place above it.
  model.setAssetReader([&reads](const QString&) -> QString {
    if (++reads == 1) throw StateError("asset missing");
    return QStringLiteral("Version 1");
  });
  model.setSlug(QStringLiteral("privacy"));
  // No events have run yet: setSlug returns with the read still pending, and the failure can only
  // show after settling.
  EXPECT_TRUE(model.loading());
  settleLegal();
  EXPECT_TRUE(model.failed());
  EXPECT_EQ(model.failureText(), QStringLiteral("This document couldn't be opened."));
  ASSERT_FALSE(sink.contexts().empty());
  // The report's context carries the slug, which tells a maintainer which document failed.
  EXPECT_EQ(sink.contexts().back(), QStringLiteral("legal document: privacy"));
  // Reads the same document again without a new slug, and loading is true once more before any
  // event is processed.
  model.tryAgain();
  EXPECT_TRUE(model.loading());
  settleLegal();
  EXPECT_FALSE(model.failed());
  // One failed and one repeated read: the model does not retry by itself.
  EXPECT_EQ(reads, 2);
}

TEST(LegalList, EntriesAndAppVersion) {
  LegalListModel list;
  const std::vector<LegalEntryRow>& entries = list.entries()->rows();
  ASSERT_EQ(entries.size(), 4u);
  const QStringList subtitles = {"Version 2026-10-12", "Version 2026-10-12", "What the app stores on this device",
                                 "Schedule 1 to the Terms of Service"};
  // Compared by position, so the order of the entries is checked along with their text.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(entries[std::size_t(i)].subtitle, subtitles[i]);

  struct Case {
    const char* name;
    std::function<QCoro::Task<AppVersion>()> read;
    const char* line;
  };
  // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
  // exception is therefore kept in the task and surfaces when that is awaited, not when the reader
  // is called. Neither lambda captures anything, so the coroutines do not depend on the lambda
  // objects staying alive.
  const Case cases[] = {
      {"known", []() -> QCoro::Task<AppVersion> { co_return AppVersion{"2.2.0", 21, "quorvel"}; }, "Quorvel v2.2.0 (21)"},
      {"failed", []() -> QCoro::Task<AppVersion> { throw FormatException("build number \"x\" is not a number"); co_return AppVersion{}; },
       "Quorvel Couldn't load the app version"},
  };
  for (const Case& c : cases) {
    // Declared before the model, which is given a raw pointer to it, so the container is destroyed
    // last.
    ProviderContainer container({appVersionReaderProvider.overrideWithValue(AppVersionReader(c.read))});
    LegalListModel model;
    model.useContainer(&container);
    settleLegal();
    EXPECT_EQ(model.appLine(), QString::fromUtf8(c.line)) << c.name;
    // Dropping eight characters removes "Quorvel " and leaves "v2.2.0 (21)". The failure text
    // loses the same prefix.
    EXPECT_EQ(model.licencesVersion(), model.appLine().mid(8)) << c.name;
  }
}

TEST(Licences, BundledFontRegisteredOnce) {
  LicenceRegistry registry;
  // The expected growth depends on this state: two calls add one source to a registry without the
  // licences, and none to one that has them.
  const bool already = bundledLicencesRegistered(registry);
  const std::size_t before = registry.sourceCount();
  registerBundledLicences(registry);
  registerBundledLicences(registry);
  EXPECT_TRUE(bundledLicencesRegistered(registry));
  EXPECT_EQ(registry.sourceCount(), before + (already ? 0u : 1u));
  int inter = 0;
  QStringList packages;
  for (const LicenceEntry& entry : registry.collect()) {
    packages << entry.packages;
    EXPECT_FALSE(entry.paragraphs.isEmpty()) << entry.packages.join(',').toStdString();
    // Matches only an entry whose package list is exactly this one name. Counting such entries
    // shows that the second registration did not list the font twice.
    if (entry.packages == QStringList{QStringLiteral("Inter font")}) {
      ++inter;
      EXPECT_TRUE(entry.paragraphs.join(' ').contains(QStringLiteral("SIL Open Font License")));
      EXPECT_GT(entry.paragraphs.size(), 3);
    }
  }
  EXPECT_EQ(inter, 1);
  // The names were flattened from all entries, so a package is found even where one entry covers
  // several.
  for (const char* linked : {"Qt", "QCoro", "nlohmann/json", "SQLite", "libsodium", "Material Icons",
                             "Noto Color Emoji", "Symbola font", "Noto Sans fonts (Arabic, Hebrew, Devanagari)"}) {
    EXPECT_TRUE(packages.contains(QString::fromUtf8(linked))) << linked;
  }
}

TEST(Licences, ParagraphsBreakAtBlankLines) {
  // A single line break stays inside its paragraph, as in "One\nline". A line of spaces or a bare
  // "\r\n" counts as blank, several blank lines make one break, and those at either end give no
  // empty paragraph.
  EXPECT_EQ(licenceParagraphs(QStringLiteral("\nOne\nline\n\n  \nTwo\r\n\r\nThree\n")),
            (QStringList{"One\nline", "Two", "Three"}));
}

// The pages in a real window, at full and narrow width; any QML warning fails.
struct LegalShot {
  const char* name;
  const char* qml;
  // Runs once the window is up, to move on from the page first shown. Left empty, the page is shot
  // as it opens.
  std::function<void(QQuickWindow&)> act = {};
};

// The parameters are an index into kLegalShots and the window width in pixels.
class LegalRender : public ::testing::TestWithParam<std::pair<int, int>> {};

// Searches depth first through the visual children and returns the first match, or null.
// QObject::findChild would follow object ownership instead, which need not agree with the visual
// tree.
QQuickItem* findLegalItem(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findLegalItem(child, name)) return found;
  }
  return nullptr;
}

// Each snippet is pasted into the window's QML, where testRouter is a context property. The slug
// 'missing' matches no document and shows the failure page.
const LegalShot kLegalShots[] = {
    {"list", "LegalScreen { anchors.fill: parent; router: testRouter }"},
    {"licences", "LegalScreen { anchors.fill: parent; router: testRouter }",
     [](QQuickWindow& window) {
       auto* entry = findLegalItem(window.contentItem(), QStringLiteral("licencesEntry"));
       // A fatal assertion returns from the enclosing function, here only this lambda, which is
       // why it must return void.
       ASSERT_NE(entry, nullptr);
       // Emits the entry's signal by name, as a tap would, without needing a position on the
       // screen.
       QMetaObject::invokeMethod(entry, "tapped");
     }},
    {"terms", "LegalDocumentScreen { anchors.fill: parent; router: testRouter; slug: 'terms' }"},
    {"privacy", "LegalDocumentScreen { anchors.fill: parent; router: testRouter; slug: 'privacy' }"},
    {"data_processing", "LegalDocumentScreen { anchors.fill: parent; router: testRouter; slug: 'data-processing' }"},
    {"missing", "LegalDocumentScreen { anchors.fill: parent; router: testRouter; slug: 'missing' }"},
};

TEST_P(LegalRender, ShowsWithoutWarnings) {
  const auto [shotIndex, width] = GetParam();
  const LegalShot& shot = kLegalShots[shotIndex];
  // A fixed version keeps the rendered pages independent of the build that runs them.
  ProviderContainer container({appVersionProvider.overrideWith(
      [](Ref) -> QCoro::Task<AppVersion> { co_return AppVersion{"2.2.0", 21, "quorvel"}; })});
  // Fills the registry held by this container's process state, before any page that lists the
  // licences is created.
  registerBundledLicences(container.read(processStateProvider)->part<LicenceRegistry>());
  AppRouter router;
  testing::ScopedRecordingSink sink;  // the missing document is reported
  // Declared after the container and the router so that it goes first: QML holds a plain pointer
  // to the router and does not own it.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.rootContext()->setContextProperty(QStringLiteral("testRouter"), &router);
  QQmlComponent component(&engine);
  // %1 takes the width and %2 the page's snippet. The URL only gives the component a name, so QML
  // messages show which page they belong to.
  component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Legal\n"
                                   "ApplicationWindow {\n width: %1; height: 720; visible: true\n"
                                   " color: AppTheme.pageBackground; font: AppTheme.bodyFont\n %2\n AppToastLayer {}\n}\n")
                        .arg(width)
                        .arg(QString::fromUtf8(shot.qml))
                        .toUtf8(),
                    QUrl(QStringLiteral("file:///legal/%1.qml").arg(QString::fromUtf8(shot.name))));
  // Creation is split in two so that the provider scope is on the window before completeCreate
  // finishes the objects and runs their completion handlers.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  ProviderContainer* scope = &container;
  provider_scope::install(*window, [scope] { return scope; });
  component.completeCreate();
  // Lets the page come up before the action looks for an item in it; the longer wait below gives
  // the result of the action time to show.
  QTest::qWait(100);
  if (shot.act) shot.act(*window);
  QTest::qWait(300);
  quorvel::testing::saveRenderShot(window, QStringLiteral("legal_%1_%2.png").arg(QString::fromUtf8(shot.name)).arg(width));
  root.reset();
}

// Pairs every page with both widths: six pages give twelve cases, (0, 1280), (0, 599), (1, 1280)
// and so on.
std::vector<std::pair<int, int>> legalShots() {
  std::vector<std::pair<int, int>> shots;
  for (int i = 0; i < int(std::size(kLegalShots)); ++i) {
    shots.push_back({i, 1280});
    shots.push_back({i, 599});
  }
  return shots;
}

INSTANTIATE_TEST_SUITE_P(Pages, LegalRender, ::testing::ValuesIn(legalShots()),
                         [](const auto& info) {
                           // Gives names such as "terms_599". GoogleTest accepts only letters,
                           // digits and underscores here, so a shot is called "data_processing"
                           // although its slug has a hyphen.
                           return std::string(kLegalShots[info.param.first].name) + "_" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace quorvel
