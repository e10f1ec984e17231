/*
 * Reads the due follow-ups, sorts them by date into late, today and coming, and draws three count
 * tiles over one card per visit. redraw() chooses the body from rows_: no value means the first
 * read has not finished, an empty list means nobody is due. load() replaces rows_ and redraws, and
 * book() and open() end by calling it again, since the patient may have been dealt with meanwhile.
 * A tap on a tile changes only filter_ and redraws the rows already held.
 */
#include "ui/pages/followups/followups_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/outside/whats_app.h"
#include "ui/pages/main/main_screens.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kFuEmptyIcon = 59558;  // "event_available"

QString fuBucketLabel(int bucket) {
    return L::t(bucket == 0   ? QStringLiteral("fu.late")
                : bucket == 1 ? QStringLiteral("fu.today")
                              : QStringLiteral("fu.week"));
}

QColor fuBucketColor(int bucket) {
    return bucket == 0 ? C::critText() : bucket == 1 ? C::accentDeep() : C::ink();
}

}  // namespace

FollowUpsPage::FollowUpsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("followUpsPage"));
    // Drawn first, while rows_ has no value, so the loading body is in place before the read
    // begins.
    redraw();
    Uncaught::spawn(load());
}

void FollowUpsPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

// Compares calendar days, so the time of day plays no part. On 10 May, a follow-up due on 9 May
// gives 0, one due on 10 May gives 1, and 11 May or later gives 2; no upper limit is tested.
int FollowUpsPage::_bucket(const FollowUp& row, const QDate& today) {
    const QDate due = row.followUp.date();
    return due < today ? 0 : due == today ? 1 : 2;
}

QString FollowUpsPage::_pillText(const FollowUp& row, const QDate& today) {
    switch (_bucket(row, today)) {
        case 0:
            // The due day lies before today in this case, so the difference is positive: due on 7
            // May and read on 10 May, it is 3.
            return L::n(QStringLiteral("fu.late"), row.followUp.date().daysTo(today));
        case 1:
            return L::t(QStringLiteral("fu.today"));
        default:
            return dash::weekdayDayMonth(row.followUp.date());
    }
}

QCoro::Task<> FollowUpsPage::load() {
    QPointer<FollowUpsPage> self(this);
    // The part of the scope before its first colon: "abc:x" gives "abc", and a scope without a
    // colon is taken whole.
    const QString slug = AppSession::scope().section(QLatin1Char(':'), 0, 0);
    QCoro::Task<QList<FollowUp>> reading = MedStore::followUpsDue(slug);
    QList<FollowUp> found = co_await reading;
    // The page may have been closed during the read, so self is tested before rows_ is touched.
    if (!self) co_return;
    rows_ = std::move(found);
    redraw();
}

void FollowUpsPage::redraw() {
    setHeader(new ClinicHeader(L::t(QStringLiteral("fu.title")), L::t(QStringLiteral("fu.sub"))));
    if (!rows_) {
        setBody(page_parts::listLoadingBody());
        return;
    }
    if (rows_->isEmpty()) {
        EmptyStateOptions options;
        options.message = L::t(QStringLiteral("fu.emptyText"));
        auto* empty = new EmptyState(kFuEmptyIcon, 0, L::t(QStringLiteral("fu.emptyTitle")), options);
        empty->setObjectName(QStringLiteral("fuEmpty"));
        setBody(empty);
        return;
    }
    // One date serves the whole drawing, so the counts, headings and pills agree even if midnight
    // passes meanwhile.
    const QDate today = format::today().date();
    int counts[3] = {0, 0, 0};
    // Counted over all rows, before the filter is applied, so the tiles keep their full numbers
    // while one of them is chosen.
    for (const FollowUp& r : *rows_) ++counts[_bucket(r, today)];
    const bool bookable = AppSession::med().canBook();

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setMaximumWidth(760);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (int b = 0; b < 3; ++b) tiles->addWidget(tile(b, counts[b]), 1);
    column->addLayout(tiles);
    // Matches no bucket, so the first row gets a heading when no filter is set.
    int lastBucket = -1;
    for (const FollowUp& r : *rows_) {
        const int b = _bucket(r, today);
        if (filter_ >= 0 && b != filter_) continue;
        // A heading goes in wherever the bucket differs from the row before, and only when no
        // filter is set. This relies on rows that arrive grouped by bucket: 0, 0, 1, 2 gives three
        // headings, while 0, 1, 0 would give the late one twice.
        if (filter_ < 0 && b != lastBucket) {
            auto* head = new KitText(fuBucketLabel(b),
                                     [b] { return T::bold(13, b == 2 ? C::title() : fuBucketColor(b)); });
            head->setObjectName(QStringLiteral("fuHead-") + QString::number(b));
            column->addWidget(head);
        }
        lastBucket = b;
        column->addWidget(card(r, today, bookable));
    }
    column->addStretch(1);
    // The scroll area resizes its own widget to the viewport, so the column with its width limit
    // sits inside a plain outer widget that can take the full width.
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->addStretch(0);
    centring->addWidget(content, 1);
    centring->addStretch(0);
    scroll->setWidget(centre);
    setBody(scroll);
}

// A tile with a count of 0 is muted but can still be chosen; the page then shows the tiles with no
// cards under them.
QWidget* FollowUpsPage::tile(int bucket, int count) {
    QPointer<FollowUpsPage> self(this);
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    const auto colour = [bucket, count] { return count > 0 ? fuBucketColor(bucket) : C::muted(); };
    lines->addWidget(new KitText(QString::number(count), [colour] { return T::bold(24, colour()); }));
    lines->addWidget(new KitText(fuBucketLabel(bucket), [colour] { return T::semi(12, colour()); }));
    CoatCardOptions options;
    // The chosen tile gets a thicker border and a faint fill in its bucket's colour. Among the
    // others, only the late tile with a count above 0 has a border colour of its own.
    const bool chosen = filter_ == bucket;
    if (chosen) {
        options.borderWidth = 2;
        options.border = fuBucketColor(bucket);
        QColor fill = fuBucketColor(bucket);
        fill.setAlphaF(0.06);
        options.fill = fill;
    } else if (bucket == 0 && count > 0) {
        options.border = C::mean(0xFFE7A39B);
    }
    // Joins the two separate texts of the tile into one spoken label, the bucket's name followed
    // by its number.
    options.semanticLabel = fuBucketLabel(bucket) + QStringLiteral(": ") + QString::number(count);
    auto* card = new CoatCard(box, options, [self, bucket] {
        if (!self) return;
        // Tapping the chosen tile again shows every row.
        self->filter_ = self->filter_ == bucket ? -1 : bucket;
        self->redraw();
    });
    card->setObjectName(QStringLiteral("fuTile-") + QString::number(bucket));
    return card;
}

QWidget* FollowUpsPage::card(const FollowUp& row, const QDate& today, bool bookable) {
    QPointer<FollowUpsPage> self(this);
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new InitialsAvatar(row.name, row.patientId, 44));
    top->addWidget(new KitText(row.name, [] { return T::bold(14); }), 1);
    const int b = _bucket(row, today);
    Pill* pill = b == 0   ? dash::critPill(_pillText(row, today))
                 : b == 1 ? dash::catPill(_pillText(row, today), 0)
                          : dash::plainPill(_pillText(row, today));
    // Object names use the visit id rather than the patient id, so two visits of one patient would
    // stay distinct.
    pill->setObjectName(QStringLiteral("fuPill-") + row.visitId);
    top->addWidget(pill);
    // A phone made only of spaces counts as none: the card then carries the "no phone" pill and
    // has no reminder button.
    const bool noPhone = row.phone.trimmed().isEmpty();
    if (noPhone) top->addWidget(dash::plainPill(L::t(QStringLiteral("fu.noPhone"))));
    lines->addLayout(top);
    // A file number of 0 or less is passed on as an empty part, so "#0" is never shown.
    auto* detail = new KitText(
        format::joinDot({L::f(QStringLiteral("fu.lastVisit"), {dash::dayMonth(row.visitDate.date())}),
                         row.doctorName,
                         row.fileNo > 0 ? QStringLiteral("#") + QString::number(row.fileNo) : QString()}),
        [] { return T::muted(); });
    detail->setMaxLines(1);
    lines->addWidget(detail);
    // The row of buttons is made only when at least one button will be in it, so a card without
    // actions gets no empty row.
    if (!noPhone || bookable) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        if (!noPhone) {
            auto* wa = new Btn(L::t(QStringLiteral("fu.remind")), BtnKind::ghost);
            wa->setObjectName(QStringLiteral("fuWa-") + row.visitId);
            // The handlers copy the row, because row refers into rows_, which load() replaces.
            wa->setOnPressed([self, row] {
                if (self) Uncaught::spawn(self->remind(row));
            });
            actions->addWidget(wa, 1);
        }
        if (bookable) {
            auto* booking = new Btn(L::t(QStringLiteral("med.apBook")), BtnKind::primary);
            booking->setObjectName(QStringLiteral("fuBook-") + row.visitId);
            booking->setOnPressed([self, row] {
                if (self) Uncaught::spawn(self->book(row));
            });
            actions->addWidget(booking, 1);
        }
        lines->addLayout(actions);
    }
    const QString patientId = row.patientId;
    auto* card = new CoatCard(box, {}, [self, patientId] {
        if (self) Uncaught::spawn(self->open(patientId));
    });
    card->setObjectName(QStringLiteral("fu-") + row.visitId);
    return card;
}

QCoro::Task<> FollowUpsPage::book(FollowUp row) {
    QPointer<FollowUpsPage> self(this);
    QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(row.patientId);
    const std::optional<MedPatient> patient = co_await reading;
    // The patient is read afresh by id; when none is found, nothing opens and the list stays as it
    // is.
    if (!patient || !self) co_return;
    QCoro::Task<bool> booking = main_screens::run(
        QStringLiteral("quickFlow"), this,
        {{QStringLiteral("flow"), QStringLiteral("book")}, {QStringLiteral("patientId"), patient->Id}});
    // The outcome is not looked at: the list is read again whether or not a booking was made.
    co_await booking;
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}

QCoro::Task<> FollowUpsPage::remind(FollowUp row) {
    QPointer<FollowUpsPage> self(this);
    const MedEssentials& med = AppSession::med();
    const QString text =
        L::f(QStringLiteral("wa.followupMsg"), {row.name, med.clinic.name, format::ymd(row.followUp.date())});
    QCoro::Task<bool> sending = WhatsApp::send(row.phone, med.clinic.country, text);
    const bool sent = co_await sending;
    // An alert follows only when send() gives false and the page still exists.
    if (sent || !self) co_return;
    QCoro::Task<> telling =
        dialogs::alert(this, L::t(QStringLiteral("wa.remind")), L::t(QStringLiteral("wa.cantOpen")));
    co_await telling;
}

QCoro::Task<> FollowUpsPage::open(QString patientId) {
    QPointer<FollowUpsPage> self(this);
    // When no screen is made, nothing is pushed, yet the list is still read again below.
    if (QWidget* file = main_screens::make(main_screens::patientDash, {{QStringLiteral("id"), patientId}})) {
        QCoro::Task<QVariant> opening = dialogs::push(this, file);
        // The reload waits for the pushed screen's task, so changes made in the patient's file can
        // show in the list.
        co_await opening;
    }
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}
