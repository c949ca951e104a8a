/*
 * Checks how form fields show their errors and how a form's attempt decides whether it may go on.
 * A plain error stays hidden until the form has been attempted, while a live error shows at once;
 * an attempt fails while a field of that form has an error, and moves focus to the topmost such
 * field. The Forms tests build items directly in C++, and the last test loads QML to see that
 * inputs take on the mark of the field around them.
 */
#include "shared/widgets/app_field.h"
#include "support/create_sample_window.h"

#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace quorvel {
namespace {

// The result is an index into the corners. With (300, 40) and (20, 40) the heights tie, so the
// smaller x, 20, wins and the answer is 1.
TEST(PickTopmost, SmallestYThenXThenFirstCollected) {
  using Corners = std::vector<std::optional<QPointF>>;
  struct Case {
    const char* name;
    Corners corners;
    int expected;
  };
  const Case cases[] = {
      {"side by side: the left one", {QPointF(300, 40), QPointF(20, 40)}, 1},
      {"one above the other, whatever the order", {QPointF(0, 200), QPointF(400, 10)}, 1},
      {"full tie: the first collected", {QPointF(5, 5), QPointF(5, 5)}, 0},
      {"not laid out counts as far away", {std::nullopt, QPointF(900, 900)}, 1},
      {"none laid out: the first", {std::nullopt, std::nullopt}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pickTopmost(c.corners), c.expected) << c.name;
}

// Forms and fields live in a real (offscreen) window, as on screen.
class Forms : public ::testing::Test {
 protected:
  // Makes a 200 by 40 field inside parent. The y given here is what later decides which failing
  // field is topmost.
  AppFieldBase* field(QQuickItem* parent, const QString& label, qreal y) {
    auto* f = new AppFieldBase;
    f->setParentItem(parent);
    f->setLabel(label);
    f->setY(y);
    f->setSize(QSizeF(200, 40));
    f->rejoin();
    return f;
  }

  // Must stay above form, whose initialiser already uses the window's content item; members are
  // initialised in the order they are declared.
  QQuickWindow window;
  AppForm* form = [this] {
    auto* f = new AppForm;
    f->setParentItem(window.contentItem());
    return f;
  }();
};

// Follows one field through hidden, shown, corrected and reset. The form's submitted state decides
// whether a plain error shows, so setting the same error again after reset leaves it hidden.
TEST_F(Forms, ErrorsShowOnlyAfterTheFirstAttempt) {
  AppFieldBase* name = field(form, "Name", 0);
  name->setError("Enter a name.");
  EXPECT_EQ(name->shownError(), "");
  EXPECT_FALSE(AppForm::submittedOf(name));
  EXPECT_FALSE(form->attempt());  // an error fails even before it was ever shown
  EXPECT_EQ(name->shownError(), "Enter a name.");
  name->setError("");
  EXPECT_TRUE(form->attempt());
  EXPECT_TRUE(form->submitted());  // stays set after a good attempt
  form->reset();
  name->setError("Enter a name.");
  EXPECT_EQ(name->shownError(), "");
}

// Both errors are set and no attempt is made, so the live one has to win without the form's help.
TEST_F(Forms, LiveErrorShowsAtOnceAndWinsOverError) {
  AppFieldBase* price = field(form, "Price", 0);
  price->setError("Enter a price.");
  price->setLiveError("Use numbers only.");
  EXPECT_EQ(price->shownError(), "Use numbers only.");
  AppFieldBase lone;  // outside any form only the live error shows
  lone.setError("hidden");
  EXPECT_EQ(lone.shownError(), "");
  EXPECT_FALSE(AppForm::submittedOf(&lone));
}

TEST_F(Forms, AFailedAttemptFocusesTheTopmostFailingField) {
  window.resize(400, 400);
  window.show();
  QQmlEngine engine;
  QQmlComponent textBox(&engine);
  textBox.setData("import QtQuick\nTextInput { width: 100; height: 20 }", QUrl());
  // The lower field is made first, so picking by order of creation would give the wrong one.
  // "Fine" stands above both but has no error and must be passed over.
  AppFieldBase* lower = field(form, "Lower", 200);
  AppFieldBase* upper = field(form, "Upper", 20);
  AppFieldBase* fine = field(form, "Fine", 0);
  QHash<AppFieldBase*, QQuickItem*> boxes;
  for (AppFieldBase* f : {lower, upper, fine}) {
    auto* holder = new QQuickItem(f);  // the text box sits deeper inside the field
    auto* box = qobject_cast<QQuickItem*>(textBox.create());
    ASSERT_NE(box, nullptr);
    box->setParentItem(holder);
    boxes[f] = box;
  }
  lower->setError("Fill this in.");
  upper->setError("Fill this in.");
  // Two fields fail, at heights 200 and 20, so focus goes to the one at 20. Once that one is
  // corrected, the next attempt has to choose afresh and move focus down to the other.
  EXPECT_FALSE(form->attempt());
  EXPECT_TRUE(boxes[upper]->hasActiveFocus());
  upper->setError("");
  EXPECT_FALSE(form->attempt());
  EXPECT_TRUE(boxes[lower]->hasActiveFocus());
  AppForm empty;
  EXPECT_TRUE(empty.attempt());  // no fields: true at once
}

// Follows one failing field from form to form, checking both the field lists and the attempts.
TEST_F(Forms, AFieldCountsOnlyForTheFormItIsIn) {
  AppForm* second = new AppForm;
  second->setParentItem(window.contentItem());
  AppFieldBase* moved = field(form, "Moved", 0);
  moved->setError("Fill this in.");
  EXPECT_EQ(form->fields().size(), 1);
  // Changing the parent is enough to move the field between the forms' lists; rejoin has not been
  // called again at this point.
  moved->setParentItem(second);
  EXPECT_EQ(form->fields().size(), 0);
  EXPECT_EQ(second->fields().size(), 1);
  // The field still has its error, but it no longer holds back the form it left.
  EXPECT_TRUE(form->attempt());
  EXPECT_FALSE(second->attempt());
  moved->rejoin();  // registering again changes nothing
  EXPECT_EQ(second->fields().size(), 1);
  // A deleted field must leave its form's list, or the attempt below would still count its error
  // or reach a field that is gone.
  delete moved;
  EXPECT_TRUE(second->attempt());
}

TEST_F(Forms, AFormGoingAwayLetsItsFieldsGo) {
  auto* inner = new AppForm;
  inner->setParentItem(form);
  AppFieldBase* f = field(inner, "Inner", 0);
  // With one form inside another, the field belongs to the inner one, so the outer form has no
  // fields of its own before or after the deletion.
  EXPECT_EQ(f->form(), inner);
  delete inner;  // deletes the field with it, without touching the dead form
  EXPECT_TRUE(form->fields().isEmpty());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A picker or a text input inside a field in error is marked red like the field, whether or not
// the screen also told the input: a country picker left grey beside red fields read as fine.
TEST(FieldInputs, TakeTheMarkOfTheFieldsError) {
  // Declared before the window so that it is destroyed after it, as the window's items come from
  // this engine.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window = testing::createSampleWindow(engine, 400, 400, R"(
      AppForm {
        objectName: "form"
        anchors.fill: parent
        Column {
          AppField { label: "Country"; error: "Choose a country."; width: 300
            AppComboBox { objectName: "country"; width: 300; model: ["United Kingdom"]; currentIndex: -1 } }
          AppField { label: "Name"; liveError: "Use at most 120 characters."; width: 300
            AppTextField { objectName: "name"; width: 300 } }
          AppField { label: "Category"; width: 300
            AppComboBox { objectName: "category"; width: 300; model: ["Mains"] } }
        }
      })", "field_inputs");
  ASSERT_TRUE(window);
  // An input that can't be found is reported by name and counts as unmarked, so the test goes on
  // instead of reading through a null pointer.
  const auto marked = [&](const char* name) {
    QObject* input = window->findChild<QObject*>(QString::fromUtf8(name));
    EXPECT_NE(input, nullptr) << name;
    return input && input->property("showsError").toBool();
  };
  EXPECT_FALSE(marked("country")) << "no error shows before the first attempt";
  EXPECT_TRUE(marked("name")) << "a live error shows at once";
  EXPECT_FALSE(marked("category"));
  auto* form = window->findChild<AppForm*>(QStringLiteral("form"));
  ASSERT_NE(form, nullptr);
  // The attempt fails and so brings out Country's plain error, which turns its picker's mark on.
  // Category has no error and stays unmarked, which shows that the mark follows the input's own
  // field and not the form.
  EXPECT_FALSE(form->attempt());
  EXPECT_TRUE(marked("country"));
  EXPECT_FALSE(marked("category"));
}

}  // namespace
}  // namespace quorvel
