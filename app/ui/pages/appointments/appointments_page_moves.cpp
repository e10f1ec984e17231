// AppointmentsPage: the moves started from the page itself: a row's action sheet, a grid cell's
// tap, the queue card's call-in and the day list's one-tap arrival. Each works on a re-read copy.
#include <QPointer>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/appt_actions.h"
#include "ui/pages/appointments/call_in.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/parts/after_save.h"

QCoro::Task<> AppointmentsPage::_act(MedAppt appt) {
    QPointer<AppointmentsPage> self(this);
    QCoro::Task<> acting = appointments_page::apptActions(this, appt, [self]() -> QCoro::Task<> {
        if (!self) co_return;
        QCoro::Task<> loading = self->_load();
        co_await loading;
    });
    co_await acting;
}

QCoro::Task<> AppointmentsPage::_tapAppt(MedAppt appt, QList<MedAppt> cell) {
    QPointer<AppointmentsPage> self(this);
    MedAppt chosen = appt;
    if (cell.size() > 1) {
        QStringList entries;
        for (const MedAppt& a : cell)
            entries << format::hm(a.StartAt) + QStringLiteral(" · ") + a.PatientName;
        QCoro::Task<std::optional<int>> asking =
            dialogs::actionSheet(this, format::hm(appt.StartAt), entries);
        const std::optional<int> picked = co_await asking;
        if (!self || !picked || *picked < 0 || *picked >= cell.size()) co_return;
        chosen = cell[*picked];
    }
    QCoro::Task<> acting = _act(chosen);
    co_await acting;
}

QCoro::Task<> AppointmentsPage::_call(MedAppt appt) {
    QPointer<AppointmentsPage> self(this);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(appt.Id);
    std::optional<MedAppt> stored = co_await reading;
    if (!self) co_return;
    // The stored copy decides: another device may have moved it or handed it to another doctor.
    if (stored && stored->Status == appt.Status && send_dept::canMoveAppt(*stored)) {
        if (stored->Status == 0 && !stored->ArrivedAt) stored->ArrivedAt = Clock::now();
        stored->Status = 2;
        QCoro::Task<> saving = MedStore::saveAppt(*stored);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("Appts.Call"));
        co_await following;
        if (!self) co_return;
        QCoro::Task<> loading = _load();
        co_await loading;
        if (!self) co_return;
        QCoro::Task<bool> opening = appointments_page::openCalledIn(this, *stored);
        co_await opening;
        if (!self) co_return;
    }
    QCoro::Task<> reloading = _load();
    co_await reloading;
}

QCoro::Task<> AppointmentsPage::_arrive(MedAppt appt) {
    QPointer<AppointmentsPage> self(this);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(appt.Id);
    std::optional<MedAppt> stored = co_await reading;
    if (!self) co_return;
    // The right is the stored row's, as for every move of the sheet.
    if (stored && stored->Status == 0 && send_dept::canMoveAppt(*stored)) {
        stored->Status = 1;
        stored->ArrivedAt = Clock::now();
        QCoro::Task<> saving = MedStore::saveAppt(*stored);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("Appts.Sync"));
        co_await following;
        if (!self) co_return;
    }
    QCoro::Task<> loading = _load();
    co_await loading;
}
