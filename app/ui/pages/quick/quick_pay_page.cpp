/*
 * Lists the patients who owe money, with a search field above, and takes a payment from the one
 * tapped. The constructor draws a loading body and starts load(), which fills debtors_ and draws
 * again; an unset debtors_ means still loading, an empty one means nobody owes. Typing changes
 * query_ and rebuilds just the list, while redraw() replaces header and body. A tap runs _open(),
 * which reads the patient, waits for the payment sheet and closes the page with the paid amount as
 * its result. The coroutines check after waiting that the page still exists.
 */
#include "ui/pages/quick/quick_pay_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/ins_bill.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/quick/quick_pay.h"

namespace {

constexpr int kQppMaxWidth = 720;

// Leaves out a part it cannot or need not show: an oldest date that is empty or unreadable, and a
// count below 2. With neither part the result has no text and card() adds no line.
QString qppSubline(const MedDebtor& d) {
    QStringList parts;
    if (!d.oldestText.isEmpty()) {
        if (const std::optional<QDateTime> oldest = format::parseIso(d.oldestText))
            parts << (oldest->date() == format::today().date()
                          ? L::t(QStringLiteral("qk.today"))
                          : L::f(QStringLiteral("due.since"), {dash::dayMonth(oldest->date())}));
    }
    if (d.count >= 2) parts << L::f(QStringLiteral("due.unpaid"), {d.count});
    return format::joinDot(parts);
}

}  // namespace

QuickPayPage::QuickPayPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("quickPayPage"));
    redraw();
    Uncaught::spawn(load());
}

// The texts are translated while the widgets are built, so a new language needs a full redraw;
// query_ survives it and refills the search field.
void QuickPayPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

QCoro::Task<> QuickPayPage::load() {
    QPointer<QuickPayPage> self(this);
    QCoro::Task<QList<MedDebtor>> reading = MedStore::debtors(AppSession::clinicScope());
    QList<MedDebtor> debtors = co_await reading;
    // The page may have been closed during the read, so its members are not touched before this
    // test.
    if (!self) co_return;
    debtors_ = std::move(debtors);
    redraw();
}

// An empty query keeps everyone, in the given order. Names match in part and in any case, phones
// in part as stored, but a file number must match whole: "12" finds file 12, not file 120, unless
// the name or phone contains it.
QList<MedDebtor> QuickPayPage::_shown(const QList<MedDebtor>& debtors, const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<MedDebtor> out;
    for (const MedDebtor& d : debtors)
        if (q.isEmpty() || d.name.toLower().contains(q) || d.phone.contains(q) ||
            (d.fileNo >= 1 && QString::number(d.fileNo) == q))
            out << d.copy();
    return out;
}

void QuickPayPage::redraw() {
    std::optional<QString> subtitle;
    if (debtors_) {
        // The total covers every debtor, whatever the search shows. Rounding comes after the
        // adding because doubles gather small errors: 0.1 + 0.2 gives 0.30000000000000004.
        double sum = 0;
        for (const MedDebtor& d : *debtors_) sum += d.amount;
        subtitle = L::f(QStringLiteral("qk.toPay"), {format::n0(InsBill::roundCents(sum))});
    }
    setHeader(new ClinicHeader(L::t(QStringLiteral("med.billPay")), subtitle));
    // The former list belongs to the body being replaced; cleared here, it is not hidden or
    // deleted again by redrawList().
    list_ = nullptr;
    if (!debtors_) {
        setBody(page_parts::listLoadingBody(QStringLiteral("qkPayLoading")));
        return;
    }
    if (debtors_->isEmpty()) {
        auto* none = new KitText(L::t(QStringLiteral("qk.payNone")), [] { return T::semi(15, C::muted()); });
        none->setObjectName(QStringLiteral("qkPayNone"));
        none->setAlignment(Qt::AlignCenter);
        setBody(none);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* centre = new QWidget;
    centre->setMaximumWidth(kQppMaxWidth);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    FieldOptions o;
    o.hint = L::t(QStringLiteral("due.searchHint"));
    auto* search = new Field(query_, o);
    search->setObjectName(QStringLiteral("qkPaySearch"));
    connect(search, &Field::changed, this, [this](const QString& text) {
        query_ = text;
        // Only the list below the field is drawn again: the field keeps its focus.
        redrawList();
    });
    column->addWidget(search);
    auto* holder = new QWidget;
    auto* holderBox = new QVBoxLayout(holder);
    holderBox->setContentsMargins(0, 0, 0, 0);
    listHolder_ = holder;
    column->addWidget(holder);
    column->addStretch();
    outer->addStretch();
    // The column takes the width first, up to 720, and the two stretches share the rest: content
    // 1000 wide leaves 968 inside the margins, so 124 on each side.
    outer->addWidget(centre, 100);
    outer->addStretch();
    scroll->setWidget(content);
    setBody(scroll);
    redrawList();
}

void QuickPayPage::redrawList() {
    if (!listHolder_ || !debtors_) return;
    if (list_) {
        // deleteLater() acts when the event loop runs again; hiding the old list at once keeps it
        // from showing together with the new one.
        list_->hide();
        list_->deleteLater();
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("qkPayList"));
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    for (const MedDebtor& d : _shown(*debtors_, query_)) col->addWidget(card(d));
    list_ = list;
    listHolder_->layout()->addWidget(list);
}

QWidget* QuickPayPage::card(const MedDebtor& d) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new InitialsAvatar(d.name, d.patientId, 46));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new KitText(d.name, [] { return T::bold(15); });
    name->setMaxLines(1);
    texts->addWidget(name);
    const QString sub = qppSubline(d);
    if (!sub.isEmpty()) {
        auto* line = new KitText(sub, [] { return T::reg(12.5, C::muted()); });
        line->setObjectName(QStringLiteral("qkDebtorLine-") + d.patientId);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    auto* amount = new KitText(format::n0(d.amount), [] { return T::bold(16); });
    // Keeps the figure in left-to-right order in a mirrored layout too.
    amount->setLtr(true);
    row->addWidget(amount);
    QPointer<QuickPayPage> self(this);
    // Copied for the tap, because d is an element of the temporary list from _shown(), which is
    // gone once redrawList() ends.
    const QString id = d.patientId;
    auto* card = new CoatCard(inner, {}, [self, id] {
        if (self) Uncaught::spawn(self->_open(id));
    });
    card->setObjectName(QStringLiteral("qkDebtor-") + d.patientId);
    return card;
}

// The id is taken by value, since the coroutine runs on after the tap handler has returned. An
// unknown patient or a sheet closed without a payment ends it with the page left open.
QCoro::Task<> QuickPayPage::_open(QString patientId) {
    QPointer<QuickPayPage> self(this);
    QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(patientId);
    const std::optional<MedPatient> patient = co_await reading;
    if (!patient || !self) co_return;
    QCoro::Task<std::optional<double>> paying = quick_pay::quickPaySheet(this, *patient);
    const std::optional<double> taken = co_await paying;
    if (!taken || !self) co_return;
    // pop() is called just when this page is on top, so a page opened over it meanwhile is not
    // closed in its place.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this)
        nav->pop(QVariant::fromValue(QuickPaid{patient->Name, *taken}));
}
