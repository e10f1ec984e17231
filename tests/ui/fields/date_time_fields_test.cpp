/*
 * Drives the date and time pickers, the boxes that open them and the optional date field through
 * real widgets. A picker opens its dialog and returns a task; the tests find the dialog by object
 * name among the top-level windows, press a button and then collect the task's result. A box
 * starts a picker from a tap and reports through a callback, so its tests let queued events run
 * before they check what was picked. Two tests also compare drawn pixels with the theme's colours.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <memory>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/records/work_hours.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/event_loop.h"
#include "ui/fields/date_box.h"
#include "ui/fields/optional_date.h"
#include "ui/fields/pickers.h"
#include "ui/fields/time_box.h"
#include "ui/tap.h"

using testing_support::run;
using ui_test::inEventLoop;
using ui_test::later;

namespace {

// The picked value travels through the dialog's close and a resumed task: let the queue drain.
void settle() {
    // One pass may not be enough, because handling an event can post another, so the queue is
    // worked through a bounded number of times. Deferred deletions are sent explicitly:
    // processEvents alone leaves a deleteLater made outside a running event loop pending.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Finds a visible top-level dialog of type D by object name, or returns null. Visibility matters
// because a closed dialog that still awaits deletion stays in the list of top-level widgets and
// could be taken for the new one.
template <typename D>
D* openDialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->objectName() == name && d->isVisible()) return d;
    return nullptr;
}

// Without limits of its own the initial date is held within the default range, so 2 January 2100
// becomes 1 January 2100. With a first date of 1 April 2024, 5 March moves up to 1 April; with a
// last date of 31 January 2024 it moves down to that day.
TEST(Pickers, DefaultRangeAndClamping) {
    EXPECT_EQ(pickers::defaultFirst(), QDate(1900, 1, 1));
    EXPECT_EQ(pickers::defaultLast(), QDate(2100, 1, 1));
    struct Case {
        QDate initial;
        std::optional<QDate> first, last;
        QDate want;
    } cases[] = {
        {QDate(1850, 6, 1), {}, {}, QDate(1900, 1, 1)},
        {QDate(2100, 1, 2), {}, {}, QDate(2100, 1, 1)},
        {QDate(2024, 3, 5), {}, {}, QDate(2024, 3, 5)},
        {QDate(2024, 3, 5), QDate(2024, 4, 1), {}, QDate(2024, 4, 1)},
        {QDate(2024, 3, 5), {}, QDate(2024, 1, 31), QDate(2024, 1, 31)},
    };
    for (const auto& c : cases) EXPECT_EQ(pickers::clampInitial(c.initial, c.first, c.last), c.want);
}

// The dialog is already open when pickDate or pickTime returns, so it can be looked up at once.
// The button is pressed before the task is awaited, since nothing would press it during the wait.
// Cancel completes the task with an empty optional, not with the initial time.
TEST(Pickers, AcceptedDateAndTimeCompleteTheTask) {
    QWidget window;
    window.show();
    auto task = pickers::pickDate(&window, QDate(2024, 3, 5));
    auto* dlg = openDialog<QDialog>(QStringLiteral("datePicker"));
    ASSERT_TRUE(dlg);
    dlg->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 3, 9));
    dlg->findChild<QPushButton*>(QStringLiteral("picker-ok"))->click();
    EXPECT_EQ(run(std::move(task)), std::optional<QDate>(QDate(2024, 3, 9)));
    auto later = pickers::pickTime(&window, QTime(9, 5));
    auto* tdlg = openDialog<QDialog>(QStringLiteral("timePicker"));
    ASSERT_TRUE(tdlg);
    tdlg->findChild<QPushButton*>(QStringLiteral("picker-cancel"))->click();
    EXPECT_EQ(run(std::move(later)), std::nullopt);
}

TEST(Pickers, TheCalendarMarksTheClinicsOwnDaysOff) {
    struct Case {
        const char* name;
        std::optional<QString> hoursDays;  // Sunday first; none: the clinic has not set its hours
        QString country;
        QList<Qt::DayOfWeek> off;
    };
    // In the hours string a 1 is a working day and a 0 a day off, at positions 0 for Sunday to 6
    // for Saturday. "1111101" has its 0 at position 5, which is Friday; "1111100" adds position 6,
    // Saturday.
    const Case cases[] = {
        {"Friday off", QStringLiteral("1111101"), QStringLiteral("SY"), {Qt::Friday}},
        {"Friday and Saturday off",
         QStringLiteral("1111100"),
         QStringLiteral("SY"),
         {Qt::Friday, Qt::Saturday}},
        {"no hours: the country's week", std::nullopt, QStringLiteral("AE"), {Qt::Saturday, Qt::Sunday}},
        {"no hours, another country", std::nullopt, QStringLiteral("SY"), {Qt::Friday}},
    };
    // Each case starts from this copy, so the country and hours of one case don't leak into the
    // next.
    const MedEssentials was = AppSession::med();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedEssentials med = was;
        med.clinic.country = c.country;
        // Clears hours the session may already hold; otherwise the cases without hours would not
        // fall back to the country's week.
        med.hours.reset();
        if (c.hoursDays) {
            WorkHours h;
            h.days = *c.hoursDays;
            med.hours = h;
        }
        AppSession::setMed(med);
        QWidget window;
        window.resize(420, 360);
        window.show();
        auto task = pickers::pickDate(&window, QDate(2026, 12, 18));
        auto* dlg = openDialog<QDialog>(QStringLiteral("datePicker"));
        ASSERT_TRUE(dlg);
        auto* cal = dlg->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        // All seven days are compared, so a working day drawn in the danger colour fails just as a
        // missed day off does. The brush style is tested as well because an unset foreground still
        // reports a colour.
        for (int d = Qt::Monday; d <= Qt::Sunday; ++d) {
            const auto day = static_cast<Qt::DayOfWeek>(d);
            const QBrush ink = cal->weekdayTextFormat(day).foreground();
            EXPECT_EQ(ink.style() != Qt::NoBrush && ink.color() == C::danger(), c.off.contains(day)) << d;
        }
        // One case is enough for the pictures. The layout direction is set beside the locale
        // because changing a widget's locale does not mirror its layout, and events run before the
        // grab so that the new layout is in place.
        if (QLatin1String(c.name) == QLatin1String("Friday off"))
            for (const char* lang : {"en", "ar", "fr"}) {
                cal->setLocale(QLocale(QString::fromLatin1(lang)));
                dlg->setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                   : Qt::LeftToRight);
                QCoreApplication::processEvents();
                pictures::save(dlg->grab().toImage(), QStringLiteral("fields"),
                               QStringLiteral("calendar-days-off"), QString::fromLatin1(lang));
            }
        // Closes this case's dialog before the next one opens a dialog of the same name, and
        // finishes the task while its window still exists.
        dlg->findChild<QPushButton*>(QStringLiteral("picker-cancel"))->click();
        EXPECT_EQ(run(std::move(task)), std::nullopt);
    }
    AppSession::setMed(was);
}

TEST(DateBox, ShowsIsoDateAndOpensTheCalendar) {
    // Declared before the window, so it is destroyed after the box whose callback refers to it.
    QList<QDate> picked;
    QWidget window;
    auto* box = new DateBox(
        QDate(2024, 3, 5), [&](QDate d) { picked.append(d); }, true, std::nullopt, std::nullopt, &window);
    window.show();
    EXPECT_EQ(box->text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(box->iconColor(), C::accent());
    tap(box);
    auto* dlg = openDialog<QDialog>(QStringLiteral("datePicker"));
    ASSERT_TRUE(dlg);
    auto* cal = dlg->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
    EXPECT_EQ(cal->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(cal->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 5));
    dlg->findChild<QPushButton*>(QStringLiteral("picker-cancel"))->click();
    // The empty list means something only after the queue has drained; checked sooner, a callback
    // still on its way would go unnoticed.
    settle();
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(box->text(), QStringLiteral("2024-03-05"));
}

// The limits apply to the calendar and not to the box's text: the box goes on showing 2030-01-01
// while the calendar opens at 31 December 2025.
TEST(DateBox, OutOfRangeDateOpensAtTheNearerEndAndDismissingCallsNothing) {
    int calls = 0;
    QWidget window;
    auto* box = new DateBox(
        QDate(2030, 1, 1), [&](QDate) { ++calls; }, true, QDate(2020, 1, 1), QDate(2025, 12, 31), &window);
    window.show();
    tap(box);
    auto* dlg = openDialog<QDialog>(QStringLiteral("datePicker"));
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->findChild<QCalendarWidget*>()->selectedDate(), QDate(2025, 12, 31));
    EXPECT_EQ(box->text(), QStringLiteral("2030-01-01"));
    dlg->findChild<QPushButton*>(QStringLiteral("picker-cancel"))->click();
    settle();
    EXPECT_EQ(calls, 0);
}

TEST(DateBox, DisabledShowsMutedAndIgnoresTaps) {
    QWidget window;
    auto* box = new DateBox(
        QDate(2024, 1, 1), [](QDate) {}, false, std::nullopt, std::nullopt, &window);
    window.show();
    EXPECT_EQ(box->textColor(), C::muted());
    EXPECT_EQ(box->iconColor(), C::muted());
    tap(box);
    // Looking right after the tap is enough, since an enabled box has its dialog open by the time
    // the tap returns.
    EXPECT_EQ(openDialog<QDialog>(QStringLiteral("datePicker")), nullptr);
}

// Hours and minutes are padded to two digits, midnight is 00:00 and 13:07 keeps its 13.
TEST(TimeBox, ShowsTwentyFourHourTime) {
    struct Case {
        QTime t;
        const char* want;
    } cases[] = {
        {QTime(9, 5), "09:05"}, {QTime(0, 0), "00:00"}, {QTime(23, 59), "23:59"}, {QTime(13, 7), "13:07"}};
    for (const auto& c : cases) EXPECT_EQ(TimeBox::textOf(c.t), QString::fromLatin1(c.want));
}

TEST(TimeBox, OpensTheTwentyFourHourPicker) {
    QList<QTime> picked;
    QWidget window;
    auto* box = new TimeBox(
        QTime(9, 5), [&](QTime t) { picked.append(t); }, true, &window);
    window.show();
    EXPECT_EQ(box->text(), QStringLiteral("09:05"));
    tap(box);
    auto* dlg = openDialog<QDialog>(QStringLiteral("timePicker"));
    ASSERT_TRUE(dlg);
    auto* edit = dlg->findChild<QTimeEdit*>(QStringLiteral("time"));
    EXPECT_EQ(edit->displayFormat(), QStringLiteral("HH:mm"));
    // The time is changed before the dialog is rejected, so the empty list shows that an edit is
    // dropped and not merely that nothing was edited.
    edit->setTime(QTime(17, 45));
    dlg->reject();
    settle();
    EXPECT_TRUE(picked.isEmpty());
}

TEST(OptionalDate, TheDateBoxFollowsTheFlag) {
    QList<bool> toggles;
    OptionalDateArgs a;
    a.on = false;
    a.date = QDate(2024, 5, 1);
    a.onToggle = [&](bool on) { toggles.append(on); };
    a.onPicked = [](QDate) {};
    QWidget window;
    auto* field = new OptionalDate(a, &window);
    window.show();
    EXPECT_FALSE(field->dateBox()->active());
    EXPECT_EQ(field->dateBox()->text(), QStringLiteral("2024-05-01"));  // kept while off
    EXPECT_EQ(field->check()->parentWidget()->size(), QSize(32, 32));
    field->check()->click();
    EXPECT_EQ(toggles, QList<bool>{true});
    EXPECT_FALSE(field->check()->isChecked());  // the screen decides and rebuilds

    // A second field built from the changed arguments plays the part of the rebuilt screen.
    a.on = true;
    OptionalDate on(a);
    EXPECT_TRUE(on.dateBox()->active());

    // The flag is still on here, so the inactive box shows that enabled = false outweighs it. The
    // count stays at the 1 from the first field's click, because a disabled check box ignores
    // click().
    a.enabled = false;
    OptionalDate disabled(a);
    EXPECT_FALSE(disabled.dateBox()->active());
    disabled.check()->click();
    EXPECT_EQ(toggles.size(), 1);
}

TEST(DateBox, ReadsLeftToRightInArabic) {
    run(L::setLang(QStringLiteral("ar")));
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* box = new DateBox(
        QDate(2024, 3, 5), [](QDate) {}, true, std::nullopt, std::nullopt, &window);
    // The width keeps the two strips scanned below apart: 40 columns at either edge of 200 are 0
    // to 39 and 160 to 199. The icon is recognised by its exact accent colour, so a single
    // matching pixel in a strip is enough.
    box->resize(200, box->sizeHint().height());
    window.show();
    EXPECT_EQ(box->text(), QStringLiteral("2024-03-05"));
    const QImage img = box->grab().toImage();
    // The icon stands at the start (right) side in right to left.
    bool accentRight = false, accentLeft = false;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < 40; ++x) accentLeft |= img.pixelColor(x, y).rgb() == C::accent().rgb();
        for (int x = img.width() - 40; x < img.width(); ++x)
            accentRight |= img.pixelColor(x, y).rgb() == C::accent().rgb();
    }
    EXPECT_TRUE(accentRight);
    EXPECT_FALSE(accentLeft);
}

}  // namespace

namespace {

// Taps the box from the event loop and presses the dialog's `button` after `edit` has set a value;
// returns once the dialog has gone and everything it queued on closing has run.
template <typename Edit>
bool tapAndPress(PickBox* box, const QString& dialog, const char* button, Edit edit) {
    // The flags turn true in this order: the button was pressed, the dialog was seen gone, and a
    // step queued after that has run. The wait ends on the last one, so the picked value has had
    // its turn in the loop before the caller checks it.
    bool pressed = false, flushing = false, flushed = false;
    return inEventLoop(
        [&] {
            tap(box);
            // Queued so that the tap's own handling returns to the loop before the dialog is used,
            // as it would with a real user. If no dialog has opened, pressed stays false and the
            // helper returns false once the guard runs out.
            later([&] {
                auto* dlg = openDialog<QDialog>(dialog);
                if (!dlg) return;
                edit(dlg);
                QTest::mouseClick(dlg->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
                pressed = true;
            });
        },
        [&] {
            // This condition is polled every few milliseconds; flushing makes sure the final step
            // is queued once and not again on each poll.
            if (pressed && !flushing && !openDialog<QDialog>(dialog)) {
                flushing = true;
                later([&] { flushed = true; });
            }
            return flushed;
        });
}

TEST(DateBox, OkAfterATapPassesThePickedDateAndCancelNothing) {
    QList<QDate> picked;
    QWidget window;
    auto* box = new DateBox(
        QDate(2024, 3, 5), [&](QDate d) { picked.append(d); }, true, std::nullopt, std::nullopt, &window);
    window.show();
    auto choose = [](QDialog* dlg) {
        dlg->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 3, 9));
    };
    ASSERT_TRUE(tapAndPress(box, QStringLiteral("datePicker"), "picker-ok", choose));
    EXPECT_EQ(picked, QList<QDate>{QDate(2024, 3, 9)});

    // The same box is tapped again, so it must be able to open a second dialog after OK. The date
    // is changed before Cancel too, and the list still holds just the first pick.
    ASSERT_TRUE(tapAndPress(box, QStringLiteral("datePicker"), "picker-cancel", choose));
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(box->text(), QStringLiteral("2024-03-05"));  // the screen rebuilds it, not the box
}

TEST(TimeBox, OkAfterATapPassesThePickedTimeAndCancelNothing) {
    QList<QTime> picked;
    QWidget window;
    auto* box = new TimeBox(
        QTime(9, 5), [&](QTime t) { picked.append(t); }, true, &window);
    window.show();
    auto choose = [](QDialog* dlg) {
        dlg->findChild<QTimeEdit*>(QStringLiteral("time"))->setTime(QTime(17, 45));
    };
    ASSERT_TRUE(tapAndPress(box, QStringLiteral("timePicker"), "picker-ok", choose));
    EXPECT_EQ(picked, QList<QTime>{QTime(17, 45)});

    ASSERT_TRUE(tapAndPress(box, QStringLiteral("timePicker"), "picker-cancel", choose));
    EXPECT_EQ(picked.size(), 1);
}

// Destroying the window takes the dialog with it before any button is pressed, and the waiting
// task must still wake. The outer optional tells whether the task completed before the guard ran
// out, the inner one whether a date was picked; the test wants a completed task without a date.
TEST(Pickers, APickerWhoseWindowGoesAwayCompletesWithNothing) {
    auto window = std::make_unique<QWidget>();
    window->show();
    auto task = pickers::pickDate(window.get(), QDate(2024, 3, 5));
    ASSERT_TRUE(openDialog<QDialog>(QStringLiteral("datePicker")));
    window.reset();
    const auto done = ui_test::settle(std::move(task));
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, std::nullopt);
}

}  // namespace

TEST(PickBox, DrawsTheThemesFieldFrameEnabledOrDisabled) {
    for (bool enabled : {true, false}) {
        DateBox box(
            QDate(2024, 3, 5), [](QDate) {}, enabled);
        box.setLayoutDirection(Qt::LeftToRight);
        box.resize(200, box.sizeHint().height());
        const QImage img = box.grab().toImage();
        const FieldLook look = FieldLook::current();
        // Column 100 of row 0 is the middle of the top edge, clear of the corners. Column 190 at
        // half height lies past the icon and text, which start from the left here, so it shows the
        // bare fill.
        EXPECT_EQ(img.pixelColor(100, 0).rgb(), (enabled ? look.border : look.borderDisabled).rgb())
            << enabled;
        EXPECT_EQ(img.pixelColor(190, img.height() / 2).rgb(), look.fill.rgb()) << enabled;
        // The icon starts inside the field's padding of 10.
        const QRgb iconColour = box.iconColor().rgb();
        // Columns are scanned from the left, so the first match is the icon's left edge. A
        // disabled box draws its text in the same muted colour, but the text stands to the right
        // of the icon and is met later. If nothing matches, first stays -1 and fails the lower
        // bound; with a padding of 10 the accepted columns are 10 to 25.
        int first = -1;
        for (int x = 0; x < img.width() && first < 0; ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y).rgb() == iconColour) {
                    first = x;
                    break;
                }
        EXPECT_GE(first, look.padding) << enabled;
        EXPECT_LT(first, look.padding + 16) << enabled;
    }
}
