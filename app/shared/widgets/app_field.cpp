/*
 * Ties input fields to the form around them, decides when their errors show, and leads the user to
 * the first failing field. A field looks for its form up the parent chain once it is complete and
 * again when its parent changes; both sides then know each other, so each must let go when the
 * other is destroyed. attempt() marks the form submitted, which reveals the fields' errors, then
 * scrolls to the topmost failing field and focuses its text box.
 */
#include "shared/widgets/app_field.h"

#include <QPropertyAnimation>
#include <QQuickWindow>

#include <limits>

namespace quorvel {
namespace {

constexpr double kScrollAlignment = 0.1;
constexpr int kScrollMillis = 200;

// Scene coordinates make fields with different parents comparable. A field that is hidden or
// outside a window has no corner.
std::optional<QPointF> laidOutCorner(const QQuickItem* item) {
  if (!item || !item->window() || !item->isVisible()) return std::nullopt;
  return item->mapToScene(QPointF(0, 0));
}

bool isTextBox(const QQuickItem* item) {
  // Qt keeps these classes in private headers, so they are matched by name; derived controls such
  // as TextField match too.
  return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Searches depth first in child order, starting with the item itself.
QQuickItem* firstTextBox(QQuickItem* item) {
  if (isTextBox(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = firstTextBox(child)) return found;
  }
  return nullptr;
}

QQuickItem* scrollingAncestor(QQuickItem* item) {
  for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
    if (up->inherits("QQuickFlickable")) return up;
  }
  return nullptr;
}

}  // namespace

int pickTopmost(const std::vector<std::optional<QPointF>>& corners) {
  const double far = std::numeric_limits<double>::infinity();
  int best = -1;
  QPointF bestCorner(far, far);
  for (int i = 0; i < int(corners.size()); ++i) {
    // A missing corner counts as infinitely far, so it wins only if no field has one, and then the
    // first is taken. For (10, 50), (5, 50) and none the answer is 1: equal heights, further left.
    // An empty list gives -1.
    const QPointF corner = corners[i].value_or(QPointF(far, far));
    const bool better = best < 0 || corner.y() < bestCorner.y() ||
                        (corner.y() == bestCorner.y() && corner.x() < bestCorner.x());
    if (better) {
      best = i;
      bestCorner = corner;
    }
  }
  return best;
}

AppForm::~AppForm() {
  // Fields can outlive the form and must not keep their link to it.
  for (const auto& field : std::as_const(fields_))
    if (field) field->leave(this);
}

AppForm* AppForm::maybeOf(const QQuickItem* item) {
  for (auto* up = const_cast<QQuickItem*>(item); up; up = up->parentItem()) {
    if (auto* form = qobject_cast<AppForm*>(up)) return form;
  }
  return nullptr;
}

bool AppForm::submittedOf(const QQuickItem* item) {
  const AppForm* form = maybeOf(item);
  return form && form->submitted();
}

bool AppForm::attempt() {
  // Stays set after a failed attempt, so errors follow the user's corrections until reset().
  if (!submitted_) {
    submitted_ = true;
    Q_EMIT submittedChanged();
  }
  QList<QQuickItem*> failing;
  for (const auto& field : std::as_const(fields_))
    if (field && field->fails()) failing.append(field);
  if (failing.isEmpty()) return true;

  std::vector<std::optional<QPointF>> corners;
  for (QQuickItem* field : failing) corners.push_back(laidOutCorner(field));
  moveTo(failing.at(pickTopmost(corners)));
  return false;
}

void AppForm::moveTo(QQuickItem* field) {
  if (QQuickItem* flickable = scrollingAncestor(field)) {
    QQuickItem* content = flickable->property("contentItem").value<QQuickItem*>();
    if (content) {
      const double fieldY = field->mapToItem(content, QPointF(0, 0)).y();
      const double viewHeight = flickable->height();
      const double maxY = std::max(0.0, flickable->property("contentHeight").toDouble() - viewHeight);
      // Leaves a tenth of the view above the field, within the scroll range. With a view of 400,
      // content of 2000 and a field at 500 the target is 460; a field at 1900 would give 1860 and
      // is held at 1600.
      const double target = std::clamp(fieldY - kScrollAlignment * viewHeight, 0.0, maxY);
      auto* animation = new QPropertyAnimation(flickable, "contentY", flickable);
      animation->setDuration(kScrollMillis);
      animation->setEndValue(target);
      animation->setEasingCurve(QEasingCurve::OutCubic);
      animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
  if (QQuickItem* box = firstTextBox(field)) box->forceActiveFocus(Qt::OtherFocusReason);
}

void AppForm::reset() {
  if (!submitted_) return;
  submitted_ = false;
  Q_EMIT submittedChanged();
}

void AppForm::add(AppFieldBase* field) {
  for (const auto& known : std::as_const(fields_))
    if (known == field) return;
  fields_.append(field);
}

void AppForm::remove(AppFieldBase* field) {
  // Also sweeps out entries whose field is already destroyed.
  fields_.removeIf([field](const QPointer<AppFieldBase>& known) { return !known || known == field; });
}

AppFieldBase::~AppFieldBase() {
  if (form_) form_->remove(this);
}

void AppFieldBase::setLabel(const QString& label) {
  if (label_ == label) return;
  label_ = label;
  Q_EMIT labelChanged();
}

void AppFieldBase::setRequired(bool required) {
  if (required_ == required) return;
  required_ = required;
  // There is no signal for required alone; it shares the label's.
  Q_EMIT labelChanged();
}

void AppFieldBase::setError(const QString& error) {
  if (error_ == error) return;
  error_ = error;
  Q_EMIT errorChanged();
}

void AppFieldBase::setLiveError(const QString& error) {
  if (liveError_ == error) return;
  liveError_ = error;
  Q_EMIT errorChanged();
}

QString AppFieldBase::shownError() const {
  // A live error shows at once and hides the other one, which waits for the form to be submitted.
  if (!liveError_.isEmpty()) return liveError_;
  return form_ && form_->submitted() ? error_ : QString();
}

void AppFieldBase::leave(AppForm* form) {
  // The field may have joined another form since. It does not call remove() here, because ~AppForm
  // is looping over that list.
  if (form_ != form) return;
  disconnect(submittedLink_);
  form_ = nullptr;
}

void AppFieldBase::rejoin() {
  // The search starts at the parent, and the nearest form wins when forms are nested.
  AppForm* nearest = AppForm::maybeOf(parentItem());
  if (nearest == form_ && nearest) return;
  if (form_) {
    disconnect(submittedLink_);
    form_->remove(this);
  }
  form_ = nearest;
  if (form_) {
    form_->add(this);
    // shownError depends on the form's submitted state, so a change there has to reach the field's
    // bindings.
    submittedLink_ = connect(form_, &AppForm::submittedChanged, this, &AppFieldBase::errorChanged);
  }
  Q_EMIT errorChanged();
}

void AppFieldBase::componentComplete() {
  QQuickItem::componentComplete();
  rejoin();
}

void AppFieldBase::itemChange(ItemChange change, const ItemChangeData& value) {
  // Before completion a parent change is ignored, since componentComplete joins the form anyway.
  if (change == ItemParentHasChanged && isComponentComplete()) rejoin();
  QQuickItem::itemChange(change, value);
}

}  // namespace quorvel
