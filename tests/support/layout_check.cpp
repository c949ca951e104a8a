#include "support/layout_check.h"

#include "support/test_paths.h"

#include "core/theme/app_theme.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QUrl>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvel::testing {
namespace {

// Sub-pixel overhangs come from rounding and antialiasing, not from layout.
constexpr double kSlack = 1.0;

bool isText(const QQuickItem* item) {
  return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isButton(const QQuickItem* item) { return item->inherits("QQuickAbstractButton"); }

// Controls staff press or type into; panes, scroll bars and the like are frames, not controls.
bool isControl(const QQuickItem* item) {
  static const char* const kinds[] = {"QQuickAbstractButton", "QQuickComboBox", "QQuickSpinBox",   "QQuickSlider",
                                      "QQuickRangeSlider",    "QQuickTumbler",  "QQuickDial",      "QQuickTextInput",
                                      "QQuickTextEdit"};
  return std::any_of(std::begin(kinds), std::end(kinds), [item](const char* kind) { return item->inherits(kind); });
}

bool isScrollArea(const QQuickItem* item) {
  return item->inherits("QQuickFlickable") && item->property("interactive").toBool();
}

// A wheel (a tumbler's path view) turns its items through view and out again.
bool isWheel(const QQuickItem* item) { return item->inherits("QQuickPathView"); }

// A popup's own item: its controls are a layer above the page and never overlap the page's.
bool isPopupLayer(const QQuickItem* item) { return item->inherits("QQuickPopupItem"); }

bool hasText(const QQuickItem* item) {
  const QVariant text = item->property("text");
  return !text.isValid() || !text.toString().isEmpty();
}

// A part of Qt's own dialogs (the file dialog the platform lacks a native one for): Qt lays it
// out, not our screens, so neither its layout nor its pickers are ours to judge.
bool partOfQtDialog(const QQuickItem* item) {
  const QQmlContext* context = qmlContext(item);
  return context && context->baseUrl().path().contains(QLatin1String("/QtQuick/Dialogs/quickimpl/"));
}

double effectiveOpacity(const QQuickItem* item) {
  double opacity = 1;
  for (const QQuickItem* at = item; at; at = at->parentItem()) opacity *= at->opacity();
  return opacity;
}

bool shown(const QQuickItem* item) {
  return item->isVisible() && effectiveOpacity(item) > 0.01 && item->width() > 0 && item->height() > 0;
}

// What a text paints (its laid-out lines) or a control's whole box, in its own coordinates. A
// one-line input scrolls a text longer than itself inside its box; what lies outside is scrolled
// away, not laid out wrong.
QRectF drawnRect(const QQuickItem* item) {
  const QRectF box(0, 0, item->width(), item->height());
  if (!isText(item) || item->inherits("QQuickTextInput")) return box;
  return item->clip() ? item->boundingRect().intersected(box) : item->boundingRect();
}

QString typeName(const QQuickItem* item) {
  QString name = QString::fromLatin1(item->metaObject()->className());
  const qsizetype qmlSuffix = name.indexOf(QLatin1String("_QML"));
  if (qmlSuffix > 0) name.truncate(qmlSuffix);
  if (name.startsWith(QLatin1String("QQuick"))) name = name.mid(6);
  return name;
}

QString describe(const QQuickItem* item) {
  QString text = typeName(item);
  if (const QQmlContext* context = qmlContext(item)) {
    const QString id = context->nameForObject(const_cast<QQuickItem*>(item));
    const QString file = QFileInfo(context->baseUrl().path()).fileName();
    if (!id.isEmpty()) text += QLatin1Char('#') + id;
    if (!file.isEmpty()) text += QStringLiteral(" in ") + file;
  }
  if (!item->objectName().isEmpty()) text += QStringLiteral(" \"%1\"").arg(item->objectName());
  const QVariant label = item->property("text");
  if (label.typeId() == QMetaType::QString && !label.toString().isEmpty()) {
    QString shown = label.toString().simplified();
    if (shown.size() > 40) shown = shown.left(40) + QStringLiteral("...");
    text += QStringLiteral(" '%1'").arg(shown);
  }
  const QRectF scene = item->mapRectToScene(drawnRect(item));
  text += QStringLiteral(" at %1,%2 %3x%4")
              .arg(qRound(scene.x()))
              .arg(qRound(scene.y()))
              .arg(qRound(scene.width()))
              .arg(qRound(scene.height()));
  return text;
}

bool within(const QRectF& inner, const QRectF& outer) {
  return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack &&
         inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

// All a scroll area can bring into view, in its content item's coordinates: its content and the
// margins around it, which scrolling reaches as well.
QRectF reachOf(const QQuickItem* area) {
  const double width = area->property("contentWidth").toDouble();
  const double height = area->property("contentHeight").toDouble();
  const QRectF content(area->property("originX").toDouble(), area->property("originY").toDouble(),
                       std::max(width, area->width()), std::max(height, area->height()));
  return content.adjusted(-area->property("leftMargin").toDouble(), -area->property("topMargin").toDouble(),
                          area->property("rightMargin").toDouble(), area->property("bottomMargin").toDouble());
}

struct Checked {
  QQuickItem* item;
  QQuickItem* layer;  // nullptr: the page
  QRectF seen;        // the part on screen, clipped by every clipping ancestor and the window
};

class LayoutWalk {
 public:
  explicit LayoutWalk(QQuickWindow* window) : window_(window) {}

  QStringList run() {
    visit(window_->contentItem());
    checkOverlaps();
    return faults_;
  }

 private:
  void visit(QQuickItem* item) {
    if (!shown(item) || partOfQtDialog(item)) return;
    if (isText(item) && hasText(item)) {
      checkPlace(item);
      checkElision(item);
    } else if (isControl(item) || isScrollArea(item)) {
      checkPlace(item);
    }
    if (isButton(item)) checkTouchSize(item);
    for (QQuickItem* child : item->childItems()) visit(child);
  }

  bool underReported(const QQuickItem* item) const {
    for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem())
      if (placeReported_.contains(at)) return true;
    return false;
  }

  void report(QQuickItem* item, const QString& fault) {
    if (underReported(item)) return;
    placeReported_.insert(item);
    faults_.append(fault);
  }

  // Inside the window and inside every ancestor that clips; inside a scroll area, within what
  // scrolling reaches (the area itself is checked as an item of its own).
  void checkPlace(QQuickItem* item) {
    const QRectF own = drawnRect(item);
    QRectF seen = item->mapRectToScene(own);
    QQuickItem* layer = nullptr;
    bool placeChecked = false;
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
      if (!layer && isPopupLayer(at)) layer = at;
      if (isScrollArea(at)) {
        auto* content = at->property("contentItem").value<QQuickItem*>();
        if (content && content->isAncestorOf(item) && !placeChecked) {
          placeChecked = true;
          // An item view only estimates its origin and size while its items are out of view (a
          // header scrolled far off): judge those when they are in view.
          const QRectF view = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
          const bool estimated = at->inherits("QQuickItemView") && !view.intersects(item->mapRectToScene(own));
          if (!estimated && !within(item->mapRectToItem(content, own), reachOf(at)))
            report(item, describe(item) + QStringLiteral(" lies outside what scroll area %1 reaches").arg(describe(at)));
        }
        seen = seen.intersected(at->mapRectToScene(QRectF(0, 0, at->width(), at->height())));
        continue;
      }
      if (isWheel(at)) {
        placeChecked = true;
        seen = seen.intersected(at->mapRectToScene(QRectF(0, 0, at->width(), at->height())));
        continue;
      }
      if (!at->clip()) continue;
      const QRectF clip = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
      if (!placeChecked && !within(item->mapRectToScene(own), clip)) {
        placeChecked = true;
        report(item, describe(item) + QStringLiteral(" is cut by %1").arg(describe(at)));
      }
      seen = seen.intersected(clip);
    }
    const QRectF windowRect(0, 0, window_->width(), window_->height());
    if (!placeChecked && !within(item->mapRectToScene(own), windowRect))
      report(item, describe(item) + QStringLiteral(" reaches outside the %1x%2 window").arg(window_->width()).arg(window_->height()));
    seen = seen.intersected(windowRect);
    if (isControl(item) && !seen.isEmpty()) controls_.push_back({item, layer, seen});
  }

  void checkElision(QQuickItem* item) {
    if (!item->property("truncated").toBool()) return;
    if (item->property("elideAllowed").toBool()) return;
    faults_.append(describe(item) + QStringLiteral(" is cut with an ellipsis"));
  }

  void checkTouchSize(QQuickItem* item) {
    const double least = AppTheme::touchSize();
    if (item->width() + kSlack >= least && item->height() + kSlack >= least) return;
    faults_.append(describe(item) + QStringLiteral(" is smaller than the %1 px touch size").arg(least));
  }


  void checkOverlaps() {
    for (size_t i = 0; i < controls_.size(); ++i) {
      for (size_t j = i + 1; j < controls_.size(); ++j) {
        const Checked& a = controls_[i];
        const Checked& b = controls_[j];
        if (a.layer != b.layer) continue;
        if (a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item)) continue;
        const QRectF both = a.seen.intersected(b.seen);
        if (both.width() <= kSlack || both.height() <= kSlack) continue;
        faults_.append(describe(a.item) + QStringLiteral(" overlaps ") + describe(b.item));
      }
    }
  }

  QQuickWindow* window_;
  QStringList faults_;
  QSet<const QQuickItem*> placeReported_;
  std::vector<Checked> controls_;
};

}  // namespace

QStringList layoutFaults(QQuickWindow* window) { return LayoutWalk(window).run(); }

namespace {

void collectBarePickers(QQuickItem* item, QStringList& out) {
  if (!item->isVisible() || partOfQtDialog(item)) return;
  if (item->inherits("QQuickComboBox") && typeName(item) != QLatin1String("AppComboBox"))
    out << describe(item) + QStringLiteral(" is a bare picker, not the kit's AppComboBox");
  for (QQuickItem* child : item->childItems()) collectBarePickers(child, out);
}

}  // namespace

QStringList barePickers(QQuickWindow* window) {
  QStringList out;
  collectBarePickers(window->contentItem(), out);
  return out;
}

void expectSoundLayout(QQuickWindow* window, const QString& shot) {
  for (const QString& fault : layoutFaults(window)) ADD_FAILURE() << "Layout of " << shot.toStdString() << ": " << fault.toStdString();
}

void reportLayout(QQuickWindow* window, const QString& shot) { expectSoundLayout(window, shot); }

QImage saveRenderShot(QQuickWindow* window, const QString& fileName) {
  const QImage image = window->grabWindow();
  EXPECT_FALSE(image.isNull()) << fileName.toStdString();
  EXPECT_TRUE(image.save(testOutputDir() + QLatin1Char('/') + fileName)) << fileName.toStdString();
  reportLayout(window, fileName);
  for (const QString& fault : barePickers(window)) ADD_FAILURE() << fileName.toStdString() << ": " << fault.toStdString();
  return image;
}

}  // namespace quorvel::testing
