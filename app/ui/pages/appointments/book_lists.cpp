/*
 * Builds the widgets that the book's day lists are assembled from, reading the page's state and
 * the session once, at the time of the call. The widgets do not follow later changes, so the page
 * has to build them again. Taps go back to the page through guarded pointers, either as a filter
 * change or as a coroutine handed to the page's `start`.
 */
#include "ui/pages/appointments/book_lists.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/charts/legend_dot.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/appt_row.h"
#include "ui/pages/appointments/book_chip.h"
#include "ui/pages/appointments/desk_rules.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/pics/pic_avatar.h"

namespace book_lists {

QWidget* deptChips(AppointmentsPage& page) {
    const MedEssentials& med = AppSession::med();
    QList<MedDeptItem> shown;
    for (const MedDeptItem& d : med.depts) {
        const bool held = std::any_of(page.appts().begin(), page.appts().end(),
                                      [&](const MedAppt& a) { return page._deptOf(a) == d.id; });
        // The filtered department stays in the row even on a day without its appointments, so the
        // user still sees the active filter and can switch it off.
        if (held || d.id == page.deptFilter()) shown << d;
    }
    if (shown.isEmpty()) return nullptr;
    QPointer<AppointmentsPage> self(&page);
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* all = new BookChip(L::t(QStringLiteral("tk.all")),
                             {page.deptFilter().isEmpty(), false, nullptr, true}, [self] {
                                 if (self) self->_setDept(QString());
                             });
    all->setObjectName(QStringLiteral("apDeptAll"));
    flow->addWidget(all);
    for (const MedDeptItem& d : shown) {
        const bool on = page.deptFilter() == d.id;
        // `id` and `on` are copied into the handler because the loop's references are gone when
        // the tap comes. Tapping the selected chip sends an empty id, the same as the "All" chip.
        auto* chip = new BookChip(d.name, {on, false, PicAvatar::dept(d, 22), false}, [self, id = d.id, on] {
            if (self) self->_setDept(on ? QString() : id);
        });
        chip->setObjectName(QStringLiteral("apDept-") + d.name);
        flow->addWidget(chip);
    }
    return box;
}

QWidget* statusLegend(const QList<MedAppt>& shown) {
    const auto count = [&shown](int status) {
        return int(std::count_if(shown.begin(), shown.end(),
                                 [status](const MedAppt& a) { return a.Status == status; }));
    };
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("apLegend"));
    auto* flow = new FlowLayout(box, 14, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // An entry with a count of zero is still drawn, so the legend keeps its shape. Statuses above
    // 3 have no entry: for 0, 0, 1, 2, 3, 4 it shows done 1, with doctor 1, waiting 1 and booked
    // 2, and the last appointment is not counted.
    const QList<std::pair<int, QColor>> entries{
        {3, C::tone(0xFF8FA09B)}, {2, C::accent()}, {1, Cat::of(2)}, {0, C::tone(0xFFC3CFCC)}};
    for (const auto& [status, colour] : entries) {
        auto* dot =
            new LegendDot(colour, desk_rules::statusName(status) + u' ' + QString::number(count(status)));
        dot->setObjectName(QStringLiteral("apLegend-") + QString::number(status));
        flow->addWidget(dot);
    }
    // The spoken summary merges waiting and with doctor into one number, so the same six
    // appointments are read as 2, 2 and 1.
    box->setAccessibleName(L::f(QStringLiteral("med.apSummary"), {count(1) + count(2), count(0), count(3)}));
    return box;
}

QWidget* row(AppointmentsPage& page, const MedAppt& appt, bool last) {
    QPointer<AppointmentsPage> self(&page);
    ApptRow::Options o;
    o.last = last;
    o.deptId = page._deptOf(appt);
    o.arriveChip = appt.Status == 0 && send_dept::canMoveAppt(appt) && AppSession::med().canBook() &&
                   !send_dept::isReferral(appt);
    // The handlers hold their own copy of the appointment, since the row lives longer than the
    // caller's reference.
    o.onTap = [self, appt] {
        if (self) self->start([self, appt] { return self->_act(appt); });
    };
    o.onArrive = [self, appt] {
        if (self) self->start([self, appt] { return self->_arrive(appt); });
    };
    return new ApptRow(appt, std::move(o), nullptr);
}

QWidget* queueCard(const QList<MedAppt>& queue, const std::function<void(QVBoxLayout*)>& fillRows) {
    const auto count = [&queue](int status) {
        return int(std::count_if(queue.begin(), queue.end(),
                                 [status](const MedAppt& a) { return a.Status == status; }));
    };
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // `fillRows` runs here, before the card exists, and is not kept, so it may safely capture the
    // caller's locals by reference. The counts below come from `queue`, not from the rows it lays.
    fillRows(col);
    DashCardOptions o;
    o.subtitle = L::f(QStringLiteral("book.queueLine"), {count(2), count(1)});
    auto* card = new DashCard(59995, 2, L::t(QStringLiteral("book.queueNow")), body, o);
    card->setObjectName(QStringLiteral("apQueueCard"));
    return card;
}

}  // namespace book_lists
