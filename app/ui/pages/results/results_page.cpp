/*
 * Shows the unseen department results as cards and rebuilds the whole page from items_ at each
 * change. load() fills items_ and redraw() turns it into header and body; an unset items_ means
 * the first read is still running, which is different from an empty list. Opening a card and
 * marking everything seen both end in load(), so the list is read again and not patched in place.
 * The coroutines hold a QPointer to the page and check it before touching members after a wait,
 * because the page can be deleted while they are suspended.
 */
#include "ui/pages/results/results_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/lab.h"
#include "data/records/lab_sheet.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/main/main_screens.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kInboxEmptyIcon = 57931;  // "inbox"
constexpr int kInboxMaxPills = 4;

}  // namespace

// The first redraw() runs with items_ unset and so puts up the loading body; load() draws again
// when its read completes.
ResultsPage::ResultsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("resultsPage"));
    redraw();
    Uncaught::spawn(load());
}

void ResultsPage::changeEvent(QEvent* e) {
    // Header and card texts are looked up while the widgets are built, so a new language needs a
    // rebuild. The list in items_ is reused without another read.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

QString ResultsPage::hmOrDay(const QDateTime& time, const QDate& today) {
    if (time.date() == today) return format::hm(time);
    return dash::dayMonth(time.date()) + QLatin1Char(' ') + format::hm(time);
}

// With today the 10th, a result of the 9th gives the yesterday text and one of the 8th the older
// text.
QString ResultsPage::dayLabel(const QDate& day, const QDate& today) {
    if (day == today) return L::t(QStringLiteral("qk.today"));
    if (day == today.addDays(-1)) return L::t(QStringLiteral("cash.yesterday"));
    return L::t(QStringLiteral("inbox.older"));
}

QList<InboxPill> ResultsPage::_pills(const InboxItem& item) {
    // No sheet and a sheet without values both give an empty list, which card() takes as the sign
    // to show the result's first text line instead of pills.
    const std::optional<LabSheet> sheet = LabSheet::parse(item.result.Lab);
    if (!sheet || sheet->values.isEmpty()) return {};
    QList<LabValue> flagged;
    // Two passes put the critical values first and keep the sheet's own order inside each group.
    // Flags of normal, high, critical in the sheet come out as critical, high; a value with an
    // empty flag is left out.
    for (const LabValue& v : sheet->values)
        if (Lab::critical(v.f)) flagged << v;
    for (const LabValue& v : sheet->values)
        if (!v.f.isEmpty() && !Lab::critical(v.f)) flagged << v;
    if (flagged.isEmpty()) return {{InboxPill::Kind::ok, L::t(QStringLiteral("inbox.allNormal"))}};
    QList<InboxPill> out;
    for (int i = 0; i < flagged.size() && i < kInboxMaxPills; ++i) {
        const LabValue& v = flagged[i];
        // The name in `ne` is preferred, with `n` used when it is empty. Trimming removes the
        // outer space that an empty name or flag mark would leave.
        const QString body =
            ((v.ne.isEmpty() ? v.n : v.ne) + QLatin1Char(' ') + v.v + QLatin1Char(' ') + Lab::flagMark(v.f))
                .trimmed();
        // The isolate keeps name, value and arrow in order inside right-to-left text.
        out.append(
            {Lab::critical(v.f) ? InboxPill::Kind::critical : InboxPill::Kind::high, format::ltrRun(body)});
    }
    // Six flagged values give four pills and a plain "+2"; exactly four give no count.
    if (flagged.size() > kInboxMaxPills)
        out.append(
            {InboxPill::Kind::plain, QStringLiteral("+") + QString::number(flagged.size() - kInboxMaxPills)});
    return out;
}

QCoro::Task<> ResultsPage::load() {
    QPointer<ResultsPage> self(this);
    QCoro::Task<QList<InboxItem>> reading = ResultsInbox::unseen();
    QList<InboxItem> found = co_await reading;
    if (!self) co_return;
    // Replaces the list as a whole, so pointers or references to earlier items must not be kept
    // across a load.
    items_ = std::move(found);
    redraw();
}

QCoro::Task<> ResultsPage::allSeen() {
    QPointer<ResultsPage> self(this);
    QStringList ids;
    // The ids come from the list on screen, so a result that arrived after the last load is not
    // marked. Before the first load the id list is simply empty.
    for (const InboxItem& i : items_.value_or(QList<InboxItem>())) ids << i.result.Id;
    QCoro::Task<> marking = ResultsInbox::markSeen(ids);
    co_await marking;
    if (!self) co_return;
    QCoro::Task<> reading = load();
    co_await reading;
}

// Draws one of three states: loading, empty or a filled list. The first two return early, so only
// the filled list reaches the code that makes and shows the bottom bar.
void ResultsPage::redraw() {
    QPointer<ResultsPage> self(this);
    std::optional<QString> subtitle;
    int critical = 0;
    // Counts results, not values: one result with three critical values adds 1.
    if (items_)
        for (const InboxItem& i : *items_) critical += i.critical().isEmpty() ? 0 : 1;
    if (items_ && !items_->isEmpty()) {
        QStringList parts{
            L::f(QStringLiteral("inbox.count"), {L::n(QStringLiteral("inbox.n"), items_->size())})};
        if (critical > 0) parts << L::f(QStringLiteral("inbox.critCount"), {critical});
        subtitle = format::joinDot(parts);
    }
    setHeader(new ClinicHeader(L::t(QStringLiteral("inbox.title")), subtitle));
    // Nothing here unsets items_ once it is filled, so this body appears only before the first
    // read completes; a later reload leaves the old cards up until the new list is there.
    if (!items_) {
        setBody(page_parts::listLoadingBody());
        return;
    }
    if (items_->isEmpty()) {
        EmptyStateOptions options;
        options.message = L::t(QStringLiteral("inbox.emptyText"));
        auto* empty = new EmptyState(kInboxEmptyIcon, 0, L::t(QStringLiteral("inbox.emptyTitle")), options);
        empty->setObjectName(QStringLiteral("inboxEmpty"));
        setBody(empty);
        // The bar is hidden and not deleted, since footer_ is reused and shown again with the next
        // filled list.
        if (footer_) footer_->hide();
        return;
    }
    // Taken once per draw, so all heads and times on the page agree on the day even when midnight
    // passes meanwhile.
    const QDate today = Clock::now().date();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // Critical results go first without a day head, whatever their age; the second loop skips them
    // so that none appears twice.
    for (const InboxItem& i : *items_)
        if (!i.critical().isEmpty()) column->addWidget(card(i, today));
    QString lastHead;
    for (const InboxItem& i : *items_) {
        if (!i.critical().isEmpty()) continue;
        const QString head = dayLabel(i.result.CreatedAt.date(), today);
        // A head is added when the label differs from the one before. This relies on items_
        // keeping results of the same label together; otherwise a head would be repeated.
        if (head != lastHead) {
            auto* label = new KitText(head, [] { return T::bold(13, C::title()); });
            label->setObjectName(QStringLiteral("inboxHead-") + head);
            column->addWidget(label);
            lastHead = head;
        }
        column->addWidget(card(i, today));
    }
    column->addStretch(1);
    // Uses the page width at the time of this draw: at 899 the column is unlimited, at 900 it is
    // capped at 760.
    if (width() >= 900) content->setMaximumWidth(760);
    scroll->setWidget(content);
    setBody(scroll);
    if (!footer_) {
        auto* markAll = new Btn(L::t(QStringLiteral("inbox.allSeen")), BtnKind::ghost);
        markAll->setObjectName(QStringLiteral("inboxAllSeen"));
        markAll->setOnPressed([self] {
            if (self) Uncaught::spawn(self->allSeen());
        });
        footer_ = new BottomBar(markAll, QMargins(16, 10, 16, 10));
        setFooter(footer_);
    }
    footer_->show();
}

QWidget* ResultsPage::card(const InboxItem& item, const QDate& today) {
    QPointer<ResultsPage> self(this);
    const bool critical = !item.critical().isEmpty();
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    if (critical) {
        auto* band =
            new KitText(L::t(QStringLiteral("inbox.critBand")), [] { return T::semi(12, C::critText()); });
        // Without this Qt would not fill the label with the Window colour set just below.
        band->setAutoFillBackground(true);
        QPalette pal = band->palette();
        pal.setColor(QPalette::Window, C::critFill());
        band->setPalette(pal);
        lines->addWidget(band);
    }
    // Without an appointment the name is a dash, and the avatar seed falls back to that same dash.
    // With an appointment but no patient id, the seed is the patient's name.
    const QString name = item.appt ? item.appt->PatientName : QStringLiteral("—");
    const QString seed = item.appt && item.appt->PatientId ? *item.appt->PatientId : name;
    auto* top = new QHBoxLayout;
    top->addWidget(new InitialsAvatar(name, seed, 44));
    auto* who = new QVBoxLayout;
    who->addWidget(new KitText(name, [] { return T::bold(14); }));
    // The id is checked first, so a department the session does not know gives an empty text.
    const QString dept = AppSession::med().dept(item.result.DeptId)
                             ? AppSession::med().deptName(item.result.DeptId)
                             : QString();
    auto* muted =
        new KitText(format::joinDot({dept, hmOrDay(item.result.CreatedAt, today), item.result.CreatedByName}),
                    [] { return T::muted(); });
    muted->setMaxLines(1);
    muted->setObjectName(QStringLiteral("inboxLine-") + item.result.ApptId);
    who->addWidget(muted);
    top->addLayout(who, 1);
    lines->addLayout(top);
    const QList<InboxPill> pills = _pills(item);
    if (pills.isEmpty()) {
        const QString first = format::firstLine(item.result.Text);
        if (!first.isEmpty()) {
            auto* preview = new KitText(first, [] { return T::reg(13, C::title()); });
            preview->setMaxLines(2);
            lines->addWidget(preview);
        }
    } else {
        auto* flow = new QWidget;
        auto* wrap = new FlowLayout(flow, 6, 6);
        for (const InboxPill& p : pills) {
            Pill* pill = p.kind == InboxPill::Kind::ok         ? dash::okPill(p.text)
                         : p.kind == InboxPill::Kind::critical ? dash::critPill(p.text)
                         : p.kind == InboxPill::Kind::high     ? dash::highPill(p.text)
                                                               : dash::plainPill(p.text);
            wrap->addWidget(pill);
        }
        lines->addWidget(flow);
    }
    CoatCardOptions options;
    if (critical) {
        options.border = C::mean(0xFFE7A39B);
        options.borderWidth = 1.5;
    }
    // A copy, because `item` refers into items_, which the next load replaces while the tap
    // handler may still exist.
    const QString apptId = item.result.ApptId;
    auto* card = new CoatCard(box, options, [self, apptId] {
        if (self) Uncaught::spawn(self->open(apptId));
    });
    card->setObjectName(QStringLiteral("inbox-") + apptId);
    return card;
}

// The id is taken by value so that the coroutine owns it across its waits. The list is read again
// even when no ticket page could be made.
QCoro::Task<> ResultsPage::open(QString apptId) {
    QPointer<ResultsPage> self(this);
    if (QWidget* ticket = main_screens::make(main_screens::ticket, {{QStringLiteral("id"), apptId}})) {
        QCoro::Task<QVariant> opening = dialogs::push(this, ticket);
        co_await opening;
    }
    if (!self) co_return;
    QCoro::Task<> reading = load();
    co_await reading;
}
