// PatientPage: the visits, department referrals and device uses of the patient.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_palette.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/equipment/devices_page.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient/patient_device_uses.h"
#include "ui/pages/patient/patient_dues.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/pages/patient/patient_visit_list.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/visit/open_visit.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/devices_none_hint.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/pic_avatar.h"
#include "ui/used/used_line.h"

namespace {

// Builds the bodies of the visits, referrals and device uses cards, and opens the screens behind
// their rows and buttons. The rows come from lists the page has loaded, while the rights and the
// clinic's departments and devices come from the session and decide which buttons appear. A tap
// spawns a coroutine that waits for the opened screen or dialog and then loads the visits again,
// so that the cards show what was changed there. Since the page can be closed during that wait,
// each coroutine checks a QPointer before it reloads or rebuilds.
constexpr int kPatientDevicesGlyph = 58654;  // "sensors"
constexpr int kPatientSendGlyph = 57699;     // "send"

// The clinic device a use names, as its picture; none when the device was removed.
QWidget* patientDeviceOf(const MedEssentials& med, const QString& devId) {
    // Gives the first device with this id. A null result is a normal answer, and patientEntry()
    // then leaves the picture out.
    for (const MedDeviceItem& d : med.devices)
        if (d.id == devId) return PicAvatar::device(d, 26);
    return nullptr;
}

QWidget* patientListOf(const QList<QWidget*>& parts) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    for (QWidget* w : parts) col->addWidget(w);
    return box;
}

// A row of lines in an outlined box, after the picture when given; a tap runs `onTap` when given.
QWidget* patientEntry(const QString& key, KitText* first, QList<QWidget*> more, std::function<void()> onTap,
                      QWidget* picture = nullptr) {
    auto* lines = new QWidget;
    auto* col = new QVBoxLayout(lines);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(first);
    for (QWidget* w : more) col->addWidget(w);
    // Without a picture the lines go straight into the box. With one, a row is put around them:
    // the picture stays at the top and the lines take the remaining width.
    QWidget* inner = lines;
    if (picture) {
        inner = new QWidget;
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(picture, 0, Qt::AlignTop);
        row->addWidget(lines, 1);
    }
    // The tap function may be empty; ticketsBody() passes it so when there is no ticket screen to
    // open.
    auto* box = new EdgeBox(inner, QMargins(12, 10, 12, 10), std::nullopt, std::nullopt, std::move(onTap));
    box->setObjectName(key);
    return box;
}

KitText* patientLine(const QString& text, KitText::Style style, const QString& key = {}) {
    auto* t = new KitText(text, std::move(style));
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

// A date with its time is one figure: inside Arabic text its two parts keep their order.
QString patientWhen(const QDateTime& t) {
    return format::ltrRun(format::ymdHm(t));
}

QString patientDueText(double amount) {
    return L::f(QStringLiteral("med.due"), {patient_dues::text(amount)});
}

}  // namespace

QWidget* PatientPage::visitsBody() {
    // Visits are tied to the patient's Id, which a new record gets only when it is written, so
    // until then the card just asks for a save.
    if (patient_.Id.isEmpty()) return page_parts::muted(L::t(QStringLiteral("med.visitsSaveFirst")), 13);
    const MedEssentials& med = AppSession::med();
    QList<QWidget*> parts;
    QPointer<PatientPage> self(this);
    if (med.canTreat) {
        auto* start = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.vNew")), BtnKind::primary);
        start->setObjectName(QStringLiteral("newVisit"));
        start->setOnPressed([self] {
            if (self) Uncaught::spawn(self->openVisit(std::nullopt));
        });
        parts << start;
    } else {
        parts << new HintText(QStringLiteral("med.visitsNoTreat"), [] { return T::reg(12.5, C::muted()); });
    }
    // The total covers visits and referrals together, so it can be above zero although no visit
    // row shows an amount.
    const double due = patient_dues::total(visits_, tickets_);
    if (due > 0)
        parts << patientLine(
            patientDueText(due), [] { return T::semi(14, C::mean(0xFF935700)); },
            QStringLiteral("patientDue"));
    if (visits_.isEmpty()) parts << page_parts::muted(L::t(QStringLiteral("med.visitsNone")), 13);
    QList<PatientVisitList::Row> rows;
    rows.reserve(visits_.size());
    for (const MedVisit& v : visits_) {
        QStringList head{patientWhen(v.VisitDate), v.statusText()};
        if (v.Dirty) head << L::t(QStringLiteral("med.notUploaded"));
        const bool cancelled = v.Status == 2;
        QStringList facts;
        // Medical users see the diagnosis, the doctor, the number of prescription lines and the
        // devices used; others see the doctor and what is owed. A visit with three prescription
        // lines and one device thus gives a medical user the diagnosis, the doctor, a count of 3
        // and the device name.
        if (med.medical()) {
            facts << v.dxText() << v.DoctorName;
            if (v.Rx && !v.Rx->Lines.isEmpty())
                facts << L::f(QStringLiteral("med.rxCount"), {v.Rx->Lines.size()});
            for (const MedDeviceUse& u : v.Devices) facts << u.Name;
        } else {
            facts << v.DoctorName;
            // A cancelled visit shows no amount, even when its own due() is above zero.
            if (!cancelled && v.due() > 0) facts << patientDueText(v.due());
        }
        rows << PatientVisitList::Row{v.Id, format::joinDot(head), format::joinDot(facts), cancelled};
    }
    if (!rows.isEmpty()) {
        // The list hands back the Id that was put first in the row, so a tap does not depend on
        // positions in visits_, which a reload may change.
        auto* list = new PatientVisitList(std::move(rows), [self](const QString& id) {
            if (self) Uncaught::spawn(self->openVisit(id));
        });
        list->setObjectName(QStringLiteral("patientVisits"));
        parts << list;
    }
    return patientListOf(parts);
}

// An empty visitId asks for a new visit. The Id is taken by value because it has to last through
// the wait, longer than the callback argument it came from.
QCoro::Task<> PatientPage::openVisit(std::optional<QString> visitId) {
    QPointer<PatientPage> self(this);
    auto opening = open_visit::openVisit(this, patient_, std::move(visitId));
    co_await opening;
    if (!self) co_return;
    // Reloads however the visit was left, since no result is passed back that would tell whether
    // anything changed.
    auto reloading = loadVisits();
    co_await reloading;
}

QWidget* PatientPage::ticketsBody() {
    const MedEssentials& med = AppSession::med();
    QPointer<PatientPage> self(this);
    // Asked once for the whole list: without a ticket screen the referrals are still shown, but
    // their rows get no tap function.
    const bool opens = main_screens::has(main_screens::ticket);
    QList<QWidget*> parts;
    if (tickets_.isEmpty()) parts << page_parts::muted(L::t(QStringLiteral("tk.none")), 13);
    for (const MedAppt& t : tickets_) {
        // A referral can outlive its department. The lookup then gives no value, and the row shows
        // a substitute title and no picture.
        const std::optional<MedDeptItem> dept = med.dept(t.DeptId);
        const QString title =
            dept && !dept->name.isEmpty() ? dept->name : L::t(QStringLiteral("tk.deptGone"));
        QStringList facts{patientWhen(t.StartAt), appt_rights::statusText(t, med), t.DoctorName};
        // Either sign is enough: the Id is in the page's resulted_ set, or the referral itself
        // carries the flag.
        if (resulted_.contains(t.Id) || t.HasResult)
            facts << QStringLiteral("✓ ") + L::t(QStringLiteral("tk.hasResult"));
        if (patient_dues::owes(t)) facts << patientDueText(t.due());
        if (t.Dirty) facts << L::t(QStringLiteral("med.notUploaded"));
        QList<QWidget*> more{patientLine(format::joinDot(facts), [] { return T::reg(12, C::muted()); })};
        // The details of a result are added only when results_ has an entry for this referral, so
        // a row can carry the check mark without any result text below it.
        if (const auto r = results_.constFind(t.Id); r != results_.cend()) {
            const QString line = format::firstLine(r->Text);
            if (!line.isEmpty()) {
                auto* text = patientLine(line, [] { return T::reg(12.5, C::ink()); });
                // Only the first line of the result is shown, and without wrapping, so that a long
                // text does not make the row taller.
                text->setWrap(false);
                more << text;
            }
            if (const QList<UsedItem> used = UsedItem::parse(r->Used); !used.isEmpty())
                more << new UsedLine(used);
        }
        std::function<void()> onTap;
        // Copies the Id, because t refers to an element of tickets_ and a reload can replace that
        // list before the tap.
        if (opens)
            onTap = [self, id = t.Id] {
                if (self) Uncaught::spawn(self->openTicket(id));
            };
        parts << patientEntry(QStringLiteral("patientTicket-") + t.Id,
                              patientLine(title, [] { return T::semi(13.5); }), more, std::move(onTap),
                              dept && !t.DeptId.isEmpty() ? PicAvatar::dept(*dept, 30) : nullptr);
    }
    // Sending needs both the right to book and at least one department to send to.
    if (med.canBook() && !med.depts.isEmpty()) {
        auto* send = new Btn(L::t(QStringLiteral("tk.send")), BtnKind::ghost);
        send->setIcon(kPatientSendGlyph);
        send->setObjectName(QStringLiteral("patientSendDept"));
        send->setOnPressed([self] {
            if (self) Uncaught::spawn(self->sendToDepts());
        });
        parts << send;
    }
    return patientListOf(parts);
}

QCoro::Task<> PatientPage::openTicket(QString ticketId) {
    QPointer<PatientPage> self(this);
    QWidget* screen = main_screens::make(main_screens::ticket, {{QStringLiteral("id"), ticketId}});
    // When no screen could be made nothing was opened, so there is nothing to reload either.
    if (!screen) co_return;
    auto opening = dialogs::push(this, screen);
    co_await opening;
    if (!self) co_return;
    auto reloading = loadVisits();
    co_await reloading;
}

QCoro::Task<> PatientPage::sendToDepts() {
    QPointer<PatientPage> self(this);
    auto sending = send_dept::sendToDepts(this, patient_);
    co_await sending;
    if (!self) co_return;
    auto reloading = loadVisits();
    co_await reloading;
}

QWidget* PatientPage::devicesBody() {
    if (patient_.Id.isEmpty()) return page_parts::muted(L::t(QStringLiteral("med.visitsSaveFirst")), 13);
    const MedEssentials& med = AppSession::med();
    QPointer<PatientPage> self(this);
    QList<QWidget*> parts;
    // Device uses are not loaded separately but gathered from the visits, which is why reloading
    // the visits also refreshes this card.
    const QList<PatientDeviceUse> uses = patient_device_uses::of(visits_);
    if (med.canTreat && !med.devices.isEmpty()) {
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("dev.add")), BtnKind::primary);
        add->setObjectName(QStringLiteral("patientAddDevice"));
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->addDevice());
        });
        parts << add;
    }
    // Two different empty states: the clinic has no devices at all, or it has some and this
    // patient has used none. In the first case earlier uses are still listed below, because the
    // loop runs either way.
    if (med.devices.isEmpty()) {
        parts << devicesNoneHint();
        if (AppSession::isAdmin()) {
            auto* open = new Btn(L::t(QStringLiteral("dev.title")), BtnKind::ghost);
            open->setIcon(kPatientDevicesGlyph);
            open->setObjectName(QStringLiteral("patientDevices"));
            open->setOnPressed([self] {
                if (!self) return;
                // The page is passed as a parameter and not captured: parameters are copied into
                // the coroutine, while captures belong to the lambda object, which is gone once
                // this statement ends, long before the wait does.
                Uncaught::spawn([](QPointer<PatientPage> page) -> QCoro::Task<> {
                    auto opening = dialogs::push(page, new DevicesPage);
                    co_await opening;
                    // A rebuild is enough here, because the body reads the clinic's devices from
                    // the session and the patient's visits were not touched.
                    if (page) page->rebuild();
                }(self));
            });
            parts << open;
        }
    } else if (uses.isEmpty()) {
        parts << page_parts::muted(L::t(QStringLiteral("dev.patientNone")), 13);
    }
    for (int i = 0; i < uses.size(); ++i) {
        const PatientDeviceUse& p = uses[i];
        auto* when = patientLine(patientWhen(p.at()), [] { return T::reg(12, C::muted()); });
        when->setLtr(true);
        QList<QWidget*> more{when};
        const QString result = format::firstLine(p.use.Result);
        // The line appears if there is a result or a doctor's name; with neither, the row keeps
        // just the device name and the time.
        if (!result.isEmpty() || !p.visit.DoctorName.isEmpty())
            more << patientLine(format::joinDot({result, p.visit.DoctorName}),
                                [] { return T::reg(12.5, C::muted()); });
        parts << patientEntry(
            QStringLiteral("patientDeviceUse-") + QString::number(i),
            patientLine(p.use.Name, [] { return T::semi(13.5); }), more,
            [self, id = p.visit.Id] {
                if (self) Uncaught::spawn(self->openVisit(id));
            },
            patientDeviceOf(med, p.use.DevId));
    }
    return patientListOf(parts);
}

QCoro::Task<> PatientPage::addDevice() {
    QPointer<PatientPage> self(this);
    // Today's own draft takes the device; else a new visit starts at its device list.
    const QDate today = Clock::now().date();
    std::optional<QString> visitId;
    // A draft counts when its status is 0, its doctor is the current user regardless of letter
    // case, and its date is today in local time; the first match in list order is taken. The
    // conversion matters around midnight: at UTC+3, a visit stamped 22:30 UTC falls at 01:30 on
    // the next day and belongs to that day.
    for (const MedVisit& v : visits_)
        if (v.Status == 0 && v.DoctorUser.compare(AppSession::userName(), Qt::CaseInsensitive) == 0 &&
            v.VisitDate.toLocalTime().date() == today) {
            visitId = v.Id;
            break;
        }
    // With no draft found visitId is still empty, and the page opens on a new visit.
    auto opening = dialogs::push(this, new VisitPage(patient_, visitId, true));
    co_await opening;
    if (!self) co_return;
    // The card reads its uses from the visits, so the added device appears only after this reload.
    auto reloading = loadVisits();
    co_await reloading;
}
