/*
 * Builds a visit ticket from a few taps and saves it. The choices live in members (dept_, counts_,
 * doctor_, resultTo_), and the widgets are thrown away and built again from them on each redraw. A
 * tap goes through edit(), which changes the members at once and queues the redraw; the footer bar
 * then asks _ready() whether sending is allowed. _send() turns the same members into a MedAppt,
 * stores it, starts a sync when online and pops the page with the ticket as its result. Both
 * coroutines hold a QPointer to the page, since it can be closed while they wait.
 */
#include "ui/pages/quick/refer_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/ins_bill.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/service_square.h"
#include "ui/pics/pic_avatar.h"
#include "ui/quick/quick_targets.h"

namespace {

constexpr int kRefDeptGlyph = 59530;     // "domain"
constexpr int kRefServiceGlyph = 61705;  // "medical_services"
constexpr int kRefDoctorGlyph = 63493;   // "stethoscope"
constexpr int kRefClinicGlyph = 59517;   // "local_hospital"
constexpr int kRefResultGlyph = 57680;   // "assignment"
constexpr int kRefDeptCell = 118, kRefServiceCell = 128, kRefDoctorCell = 118;

// Kind 1 marks a service department. With no department chosen the answer is false, so callers
// need no check of their own.
bool refIsService(const std::optional<MedDeptItem>& dept) {
    return dept && dept->kind == 1;
}

// Falls back to the login name, so a doctor without a full name still gets a readable label.
QString refDoctorName(const MedDoctorItem& d) {
    return d.fullName.isEmpty() ? d.userName : d.fullName;
}

// The cells of a grid, each of the same fixed height.
QWidget* refGrid(int columns, QList<QWidget*> cells, int height) {
    for (QWidget* c : cells) c->setFixedHeight(height);
    return new EqualGrid(columns, std::move(cells), 10);
}

}  // namespace

ReferPage::ReferPage(MedPatient patient, QWidget* parent) : PageFrame(parent), patient_(std::move(patient)) {
    setObjectName(QStringLiteral("referPage"));
    const MedEssentials& med = AppSession::med();
    // A sole department is taken without asking, so the page opens on its services or doctors at
    // once.
    if (med.depts.size() == 1) dept_ = med.depts.first();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("refBar"));
    auto* holderBox = new QVBoxLayout(holder);
    holderBox->setContentsMargins(16, 10, 16, 14);
    // Must be set before redraw(), which fills the footer only when barHolder_ points to a widget.
    barHolder_ = holder;
    setFooter(holder);
    redraw();
    // Runs just when the user is not the receiver himself and there are doctors to choose from.
    // The page is already drawn with receiver 0 and is drawn again when the answer arrives.
    if (_me().isEmpty() && !med.doctors.isEmpty()) Uncaught::spawn(_usual());
}

// An empty result means that the user cannot stand as the doctor, so callers test for empty before
// they compare it with a doctor's name.
QString ReferPage::_me() const {
    const MedEssentials& med = AppSession::med();
    return med.doctor.isDoctor && med.medical() ? AppSession::userName() : QString();
}

QList<MedDoctorItem> ReferPage::_docs() const {
    QList<MedDoctorItem> out;
    if (!dept_ || dept_->kind == 1) return out;
    for (const MedDoctorItem& d : AppSession::med().doctors)
        if (d.inDept(dept_->id)) out << d;
    return out;
}

QList<MedServiceItem> ReferPage::_services() const {
    if (!refIsService(dept_)) return {};
    const MedEssentials& med = AppSession::med();
    // all_ widens the list from the department's own services to those of the whole clinic.
    return all_ ? med.services : med.servicesOf(dept_->id);
}

// Walks the clinic's full service list rather than the counts, which gives the charges a stable
// order that a QHash lacks and supplies label and price. It also keeps services counted from the
// widened list. A count of 2 at price 50 becomes one charge with Qty 2 and Price 50.
QList<MedCharge> ReferPage::_charges() const {
    QList<MedCharge> out;
    for (const MedServiceItem& s : AppSession::med().services) {
        const int count = counts_.value(s.id);
        // Taking a service back to nothing leaves a zero in counts_, and a service never tapped
        // reads as zero too; neither makes a charge.
        if (count <= 0) continue;
        MedCharge c;
        c.SrvId = s.id;
        c.Text = s.label();
        c.Qty = count;
        c.Price = s.price;
        c.Discount = 0;
        out << c;
    }
    return out;
}

// Tells whether a ticket can be sent. A service department is ready as soon as it is chosen,
// whatever the counts, and a clinical one with no doctor or just one needs no choice. With two or
// more, either one was picked or the user is among them: for doctors A and B, user B may send at
// once, while a receptionist must pick first.
bool ReferPage::_ready() const {
    if (!dept_) return false;
    if (dept_->kind == 1) return true;
    const QList<MedDoctorItem> docs = _docs();
    if (docs.size() >= 2 && doctor_.isEmpty()) {
        const QString me = _me().toLower();
        return !me.isEmpty() && std::any_of(docs.begin(), docs.end(), [&](const MedDoctorItem& d) {
            return d.userName.toLower() == me;
        });
    }
    return true;
}

// Tapping the department already chosen keeps the counts and the doctor. Another one clears them,
// since they belong to the old department's lists. resultTo_ stays, because it indexes the
// clinic's whole doctor list and not that of a department.
void ReferPage::_pickDept(const MedDeptItem& dept) {
    if (!dept_ || dept_->id != dept.id) {
        counts_.clear();
        all_ = false;
        doctor_.clear();
    }
    dept_ = dept;
}

QCoro::Task<> ReferPage::_usual() {
    QPointer<ReferPage> self(this);
    QCoro::Task<QString> asking = quick_ui::usualDoctor(patient_.Id);
    const QString usual = co_await asking;
    // The page may have been closed during the wait, and no member may be touched after that.
    if (!self) co_return;
    // Read after the wait, so that the index found belongs to the list as it is now.
    const QList<MedDoctorItem>& doctors = AppSession::med().doctors;
    int found = 0;
    for (int i = 0; i < doctors.size() && found == 0; ++i)
        if (!usual.isEmpty() && doctors[i].userName.toLower() == usual) found = i + 1;
    // Positions are one-based, because 0 stands for no receiver: a match on the third doctor gives
    // 3. Without a match a sole doctor is taken, otherwise nobody.
    resultTo_ = found > 0 ? found : (doctors.size() == 1 ? 1 : 0);
    redraw();
}

// The change runs before this returns, which is why callers can pass lambdas that capture by
// reference. The redraw has to wait for the event loop, since it replaces the very card or picker
// whose handler is still on the stack.
void ReferPage::edit(const std::function<void()>& change) {
    change();
    QPointer<ReferPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->redraw();
        },
        Qt::QueuedConnection);
}

void ReferPage::changeEvent(QEvent* e) {
    // Texts are looked up when the widgets are built, so a new language shows only after a
    // rebuild.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

void ReferPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // Rebuilds only when the width crosses a column step, not on every resize event. redraw()
    // stores the new count first, so a resize that it causes itself at the same width does not
    // start another.
    if (columns() != builtColumns_) redraw();
}

// Wide pages get 5 columns from 1100 pixels, 4 from 760 and 2 below that; a width of 800 gives 4.
int ReferPage::columns() const {
    const int w = width();
    return w >= 1100 ? 5 : w >= 760 ? 4 : 2;
}

QWidget* ReferPage::sectionLabel(int icon, const QString& text) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GlyphBox(icon, 18, [] { return C::muted(); }));
    row->addWidget(new KitText(text, [] { return T::semi(14); }), 1);
    return w;
}

// Rebuilds header, body and footer from the members. Anything that must survive a tap has to be
// kept in a member, because state held in the widgets is lost here, the scroll position included.
void ReferPage::redraw() {
    builtColumns_ = columns();
    setHeader(new ClinicHeader(L::f(QStringLiteral("qk.referFor"), {patient_.Name})));
    const MedEssentials& med = AppSession::med();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(10);
    col->addWidget(sectionLabel(kRefDeptGlyph, L::t(QStringLiteral("qk.dept"))));
    // The large squares serve the first choice. Once a department is set they shrink to a strip,
    // which leaves room for the next step and still allows a change.
    if (!dept_) {
        QList<QWidget*> squares;
        for (const MedDeptItem& d : med.depts) squares << deptSquare(d);
        col->addWidget(refGrid(builtColumns_, squares, kRefDeptCell));
    } else {
        col->addWidget(deptStrip());
    }
    if (refIsService(dept_)) {
        col->addWidget(sectionLabel(kRefServiceGlyph, L::t(QStringLiteral("qk.services"))));
        col->addWidget(serviceGrid());
    }
    const QList<MedDoctorItem> docs = _docs();
    const QString me = _me().toLower();
    const bool meAmong = !me.isEmpty() && std::any_of(docs.begin(), docs.end(), [&](const MedDoctorItem& d) {
        return d.userName.toLower() == me;
    });
    // Follows the same rule as _ready(): the doctors are offered exactly when a pick is needed, so
    // a disabled send button has its missing choice on screen.
    if (docs.size() >= 2 && !meAmong) {
        col->addWidget(sectionLabel(kRefDoctorGlyph, L::t(QStringLiteral("qk.pickDoctor"))));
        col->addWidget(doctorGrid());
    }
    col->addStretch();
    scroll->setWidget(content);
    setBody(scroll);
    if (barHolder_) {
        QLayout* box = barHolder_->layout();
        // Taking an item out of the layout hands it to us, but its widget still belongs to
        // barHolder_. The widget goes by deleteLater() because _send() calls redraw() straight
        // from the send button's handler, and deleting that button at once would pull it from
        // under the running call.
        while (QLayoutItem* item = box->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        box->addWidget(bar());
    }
}

QWidget* ReferPage::deptSquare(const MedDeptItem& dept) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(PicAvatar::dept(dept, 44), 0, Qt::AlignHCenter);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addStretch();
    nameRow->addWidget(
        new GlyphBox(dept.kind == 1 ? kRefServiceGlyph : kRefClinicGlyph, 14, [] { return C::muted(); }));
    auto* name = new KitText(dept.name, [] { return T::semi(14); });
    name->setMaxLines(1);
    nameRow->addWidget(name);
    nameRow->addStretch();
    col->addLayout(nameRow);
    auto* kind =
        new KitText(L::t(dept.kind == 1 ? QStringLiteral("qk.kindService") : QStringLiteral("qk.kindClinic")),
                    [] { return T::reg(12, C::muted()); });
    kind->setAlignment(Qt::AlignHCenter);
    col->addWidget(kind);
    QPointer<ReferPage> self(this);
    // The department is copied into the handler, as the reference passed in need not live as long
    // as the card.
    auto* card = new CoatCard(inner, {}, [self, dept] {
        if (self) self->edit([&] { self->_pickDept(dept); });
    });
    card->setObjectName(QStringLiteral("refDept-") + dept.name);
    return card;
}

// Shows every department in one row that scrolls sideways, the chosen one with a thicker accent
// border and a soft fill. Tapping another goes through _pickDept(), which resets the choices that
// depend on it.
QWidget* ReferPage::deptStrip() {
    auto* strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(60);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 4, 0, 4);
    box->setSpacing(8);
    QPointer<ReferPage> self(this);
    for (const MedDeptItem& d : AppSession::med().depts) {
        const bool on = dept_ && dept_->id == d.id;
        auto* inner = new QWidget;
        auto* chipRow = new QHBoxLayout(inner);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(6);
        chipRow->addWidget(PicAvatar::dept(d, 28));
        chipRow->addWidget(new KitText(d.name, [] { return T::semi(13); }));
        CoatCardOptions o;
        o.shadow = false;
        o.radius = 14;
        o.padding = {8, 4, 12, 4};
        o.borderWidth = on ? 2 : 1;
        o.border = on ? C::accent() : C::line();
        if (on) o.fill = C::accentSoft();
        auto* chip = new CoatCard(inner, o, [self, d] {
            if (self) self->edit([&] { self->_pickDept(d); });
        });
        chip->setObjectName(QStringLiteral("refDeptChip-") + d.name);
        box->addWidget(chip);
    }
    box->addStretch();
    strip->setWidget(row);
    return strip;
}

// One square per service in _services(), with its count read from counts_. A tap adds one and
// minus takes one away; the new number appears with the queued redraw.
QWidget* ReferPage::serviceGrid() {
    QPointer<ReferPage> self(this);
    QList<QWidget*> cells;
    const QList<MedServiceItem> shown = _services();
    for (const MedServiceItem& s : shown) {
        ServiceSquareArgs a;
        a.service = s;
        a.count = counts_.value(s.id);
        // Copied out because s refers to an element of a local list that is gone when the handler
        // runs.
        const long long id = s.id;
        a.onTap = [self, id] {
            // Stops at kMaxCount: a tap at 9999 leaves 9999. A service not yet in the hash reads
            // as 0, so its first tap gives 1.
            if (self)
                self->edit([&] { self->counts_[id] = std::min(kMaxCount, self->counts_.value(id) + 1); });
        };
        a.onMinus = [self, id] {
            // Never goes below zero, so that a charge cannot get a negative quantity.
            if (self) self->edit([&] { self->counts_[id] = std::max(0, self->counts_.value(id) - 1); });
        };
        auto* square = new ServiceSquare(a);
        square->setObjectName(QStringLiteral("refSrv-%1").arg(s.id));
        cells << square;
    }
    const int all = int(AppSession::med().services.size());
    // The extra card is offered only while services are left out, and its text carries the
    // clinic's total: with 6 of 40 shown it says 40. After the tap all_ is set, the full list is
    // drawn and the card is gone.
    if (!all_ && shown.size() < all) {
        auto* text = new KitText(L::f(QStringLiteral("qk.moreFees"), {all}),
                                 [] { return T::semi(14, C::accentDeep()); });
        text->setAlignment(Qt::AlignCenter);
        text->setWrap(true);
        CoatCardOptions o;
        o.shadow = false;
        o.borderWidth = 1.5;
        auto* more = new CoatCard(text, o, [self] {
            if (self) self->edit([&] { self->all_ = true; });
        });
        more->setObjectName(QStringLiteral("refAll"));
        cells << more;
    }
    return refGrid(builtColumns_, cells, kRefServiceCell);
}

// Draws the department's doctors as cards and outlines the picked one. The pick is kept as a user
// name, not as an index, so it still points to the same doctor if the list is read again in
// another order.
QWidget* ReferPage::doctorGrid() {
    QPointer<ReferPage> self(this);
    QList<QWidget*> cells;
    for (const MedDoctorItem& d : _docs()) {
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(PicAvatar::user(d.userName, refDoctorName(d), std::nullopt, false, {}, 44), 0,
                       Qt::AlignHCenter);
        auto* name = new KitText(refDoctorName(d), [] { return T::semi(13); });
        name->setAlignment(Qt::AlignHCenter);
        name->setWrap(true);
        name->setMaxLines(2);
        col->addWidget(name);
        const bool on = doctor_ == d.userName;
        CoatCardOptions o;
        if (on) {
            o.border = C::accent();
            o.borderWidth = 2;
        }
        const QString user = d.userName;
        auto* card = new CoatCard(inner, o, [self, user] {
            if (self) self->edit([&] { self->doctor_ = user; });
        });
        card->setObjectName(QStringLiteral("refDoc-") + d.userName);
        cells << card;
    }
    return refGrid(builtColumns_, cells, kRefDoctorCell);
}

// Builds the footer anew on each redraw: the receiver row when it applies, then a summary of the
// choice beside the send button. The button's enabled state is fixed here, so a change to busy_ or
// to the choices shows only after a redraw.
QWidget* ReferPage::bar() {
    const MedEssentials& med = AppSession::med();
    QPointer<ReferPage> self(this);
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // A doctor who refers a patient receives the result himself, so the row is left out for him,
    // as it is for a clinical department.
    if (refIsService(dept_) && _me().isEmpty() && !med.doctors.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new GlyphBox(kRefResultGlyph, 18, [] { return C::muted(); }));
        row->addWidget(new KitText(L::t(QStringLiteral("qk.resultTo")), [] { return T::semi(13); }));
        // The entry for nobody comes first, so item i is doctor i - 1. _usual() and _send() count
        // in the same way, and all three have to change together.
        QStringList items{L::t(QStringLiteral("tk.forNone"))};
        for (const MedDoctorItem& d : med.doctors) items << refDoctorName(d);
        auto* picker = new Picker(items, resultTo_, [self](int i) {
            if (self) self->edit([&] { self->resultTo_ = i; });
        });
        picker->setObjectName(QStringLiteral("refFor"));
        row->addWidget(picker, 1);
        col->addLayout(row);
    }
    auto* line = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (!dept_) {
        texts->addWidget(
            new KitText(L::t(QStringLiteral("qk.pickDept")), [] { return T::semi(14, C::muted()); }));
    } else if (dept_->kind == 1) {
        // The caption counts units and not kinds of service: 2 at 50 and 1 at 30 give a count of 3
        // and a total of 130.
        double count = 0, total = 0;
        for (const MedCharge& c : _charges()) {
            count += c.Qty;
            total += c.Qty * c.Price;
        }
        auto* caption =
            new KitText(L::f(QStringLiteral("fee.lines"), {qRound64(count)}), [] { return T::semi(14); });
        caption->setObjectName(QStringLiteral("refCount"));
        texts->addWidget(caption);
        auto* sum = new KitText(format::n0(InsBill::roundCents(total)), [] { return T::bold(16); });
        sum->setObjectName(QStringLiteral("refTotal"));
        // Keeps the digits in left-to-right order when the interface runs from right to left.
        sum->setLtr(true);
        texts->addWidget(sum);
    } else {
        texts->addWidget(new KitText(dept_->name, [] { return T::semi(14); }));
    }
    line->addLayout(texts, 1);
    auto* send = new Btn(L::t(QStringLiteral("qk.send")));
    send->setObjectName(QStringLiteral("refSend"));
    send->setHeight(50);
    send->setOnPressed([self] {
        if (self) Uncaught::spawn(self->_send());
    });
    // Disabled while a save runs, which together with the check in _send() keeps a second tap from
    // making a second ticket.
    send->setEnabled(!busy_ && _ready());
    line->addWidget(send);
    col->addLayout(line);
    return w;
}

// Builds the ticket, saves it and closes the page. Until the first wait this runs inside the
// button's handler, so busy_ is set before any other tap can be handled.
QCoro::Task<> ReferPage::_send() {
    if (!dept_ || busy_ || !_ready()) co_return;
    QPointer<ReferPage> self(this);
    busy_ = true;
    redraw();
    const MedEssentials& med = AppSession::med();
    MedAppt a;
    a.PatientId = patient_.Id;
    a.PatientName = patient_.Name;
    a.Phone = patient_.Phone;
    a.DeptId = dept_->id;
    // The clock is read once, so start and arrival are exactly equal.
    const QDateTime now = Clock::now();
    a.StartAt = now;
    a.ArrivedAt = now;
    a.Status = 1;
    a.Kind = dept_->kind == 1 ? QStringLiteral("procedure") : QStringLiteral("exam");
    // The doctor is settled in order: the user himself if he is in the department, then a sole
    // doctor, then the one picked. So a pick never overrides the user, and the doctor fields are
    // left unset only when the department has no doctors, as _ready() has asked for a pick in the
    // other cases.
    if (dept_->kind != 1) {
        const QList<MedDoctorItem> docs = _docs();
        const QString me = _me().toLower();
        std::optional<MedDoctorItem> doctor;
        for (const MedDoctorItem& d : docs)
            if (!me.isEmpty() && d.userName.toLower() == me && !doctor) doctor = d;
        if (!doctor && docs.size() == 1) doctor = docs.first();
        if (!doctor && !doctor_.isEmpty())
            for (const MedDoctorItem& d : docs)
                if (d.userName == doctor_ && !doctor) doctor = d;
        if (doctor) {
            a.DoctorUser = doctor->userName;
            a.DoctorName = doctor->fullName;
        }
    } else {
        a.Charges = _charges();
        // The user comes first here too. Otherwise resultTo_ is checked against the list before
        // use, since 0 means nobody and the list may have become shorter since the pick; position
        // 2 reads doctors[1].
        if (!_me().isEmpty())
            a.ForDoctor = _me();
        else if (resultTo_ >= 1 && resultTo_ <= med.doctors.size())
            a.ForDoctor = med.doctors[resultTo_ - 1].userName;
    }
    // C++ allows no co_await inside a catch block, so the exception is kept and the alert is shown
    // after it.
    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = MedStore::saveAppt(a);
        co_await saving;
        QCoro::Task<> counting = SyncService::refreshPending();
        co_await counting;
        // The sync runs on its own and is not awaited, so the page closes without waiting for the
        // network. Its lambda captures nothing, so it does not depend on this page or on the
        // ticket.
        if (!AppSession::offline())
            Crash::run(
                []() -> QCoro::Task<> {
                    QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
                    co_await syncing;
                },
                QStringLiteral("Refer.Sync"));
    } catch (...) {
        failure = std::current_exception();
    }
    // By now the save has ended, so a page closed meanwhile loses only its closing step.
    if (!self) co_return;
    if (failure) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        if (!self) co_return;
        // After a failure the page stays open with its choices intact, and the redraw enables the
        // button again for another try.
        busy_ = false;
        redraw();
        co_return;
    }
    busy_ = false;
    // Pops only if this page is still on top; otherwise the pop would close whatever page was
    // opened over it. The ticket travels as the result in a QVariant.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this)
        nav->pop(QVariant::fromValue(a));
}
