// Scrolling a form over a drop-down, spin box or date field moves the page; only a focused field
// takes the wheel.
#include "nuv_ui/controls/field_wheel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "nuv_ui/controls/picker.h"

namespace {

// A page taller than its scroll area, with the field in its first screenful.
struct WheelForm {
    QScrollArea area;
    QWidget* page = new QWidget;

    explicit WheelForm(QWidget* field) {
        auto* box = new QVBoxLayout(page);
        box->addWidget(field);
        box->addSpacing(3000);
        area.setWidget(page);
        area.resize(320, 240);
        area.show();
    }
};

// One notch down over the middle of the widget, as the mouse sends it.
void wheelDownOver(QWidget* w) {
    const QPointF at = QPointF(w->rect().center());
    QWheelEvent e(at, QPointF(w->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

struct WheelFieldCase {
    const char* name;
    std::function<QWidget*()> make;  // a guarded field
    std::function<QString(QWidget*)> value;
};

const WheelFieldCase* wheelFieldCases() {
    static const WheelFieldCase cases[] = {
        {"drop-down",
         [] {
             return new Picker({"—", "A+", "A-", "B+", "B-"}, 0, [](int) {});
         },
         [](QWidget* w) { return static_cast<Picker*>(w)->combo()->currentText(); }},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 100);
             spin->setValue(50);
             field_wheel::guard(spin);
             return spin;
         },
         [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
        {"date field",
         [] {
             auto* date = new QDateEdit(QDate(2026, 3, 14));
             field_wheel::guard(date);
             return date;
         },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
        {nullptr, {}, {}},
    };
    return cases;
}

// The widget that holds the focus and takes the wheel: the drop-down inside a picker.
QWidget* wheelTarget(QWidget* field) {
    if (auto* picker = qobject_cast<Picker*>(field)) return picker->combo();
    return field;
}

TEST(FieldWheel, AnUnfocusedFieldLeavesTheWheelToThePage) {
    for (const WheelFieldCase* c = wheelFieldCases(); c->name; ++c) {
        QWidget* field = c->make();
        WheelForm form(field);
        const QString before = c->value(field);
        ASSERT_EQ(form.area.verticalScrollBar()->value(), 0) << c->name;
        ASSERT_FALSE(wheelTarget(field)->hasFocus()) << c->name;
        QWidget* target = wheelTarget(field);
        wheelDownOver(target);
        EXPECT_EQ(c->value(field), before) << c->name;
        EXPECT_GT(form.area.verticalScrollBar()->value(), 0) << c->name;
        // Nor may the wheel give it the focus on the way (Qt's default for these fields).
        EXPECT_NE(target->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << c->name;
        EXPECT_EQ(target->focusPolicy() & Qt::StrongFocus, Qt::StrongFocus) << c->name;
    }
}

TEST(FieldWheel, AFocusedFieldTakesTheWheel) {
    for (const WheelFieldCase* c = wheelFieldCases(); c->name; ++c) {
        QWidget* field = c->make();
        WheelForm form(field);
        form.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form.area)) << c->name;
        QWidget* target = wheelTarget(field);
        target->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(target->hasFocus()) << c->name;
        const QString before = c->value(field);
        wheelDownOver(target);
        EXPECT_NE(c->value(field), before) << c->name;
        EXPECT_EQ(form.area.verticalScrollBar()->value(), 0) << c->name;
    }
}

TEST(FieldWheel, AFieldOutsideAScrollAreaKeepsItsWheel) {
    Picker picker({"a", "b", "c"}, 0, [](int) {});
    picker.show();
    wheelDownOver(picker.combo());
    EXPECT_EQ(picker.combo()->currentText(), "b");
}

}  // namespace
