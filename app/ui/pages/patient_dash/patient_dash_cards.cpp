// PatientDashPage: which cards the user sees, and the cards of the first visit, follow-up and
// appointments, referrals, dues, attachments, and the visits timeline.
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient/patient_dues.h"
#include "ui/pages/patient_dash/dash_parts.h"
#include "ui/pages/patient_dash/dash_rules.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/parts/day_leaf.h"
#include "ui/pics/pic_avatar.h"

namespace {

// Decides which cards the user gets and builds those that are not clinical, each as a new widget
// made from the loaded summary. cards() tests rights and data once and sorts the results into
// three groups; the builders lean on those tests and mostly do not repeat them. Taps and buttons
// lead back to the page's actions through a QPointer, so a card that outlives the page does
// nothing. The small classes at the top only paint: the attachment tiles, and the dots and lines
// of the timeline.
constexpr int kCardsFirstGlyph = 61705, kCardsNewVisitGlyph = 57671;
constexpr int kCardsApptsGlyph = 59512, kCardsBookGlyph = 57669;
constexpr int kCardsReferralsGlyph = 61828, kCardsDueGlyph = 61283, kCardsAttachGlyph = 57894;
constexpr int kCardsVisitsGlyph = 59682, kCardsWarnGlyph = 57346, kCardsClockGlyph = 59573;
constexpr int kCardsShownReferrals = 4, kCardsShownAttachments = 3, kCardsShownVisits = 6;

// One attachment's tile: its kind's icon on a rounded fill.
class DashAttTile : public KitWidget {
  public:
    // Only the height is fixed; the width comes from the cell the tile is laid out in.
    DashAttTile(int icon, QString kind) : icon_(icon), kind_(std::move(kind)) { setFixedHeight(72); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill, ink;
        // An X-ray gets a dark tile in place of a category colour, with white ink at 178 of 255,
        // about 70 % opaque.
        if (kind_ == QLatin1String("xray")) {
            fill = QColor::fromRgba(0xFF1E2C2A);
            ink = QColor(255, 255, 255, 178);
        } else {
            // A kind not named here falls to category 4, so an unknown kind still gets a coloured
            // tile.
            const int cat = kind_ == QLatin1String("lab")       ? 3
                            : kind_ == QLatin1String("report")  ? 1
                            : kind_ == QLatin1String("consent") ? 2
                                                                : 4;
            fill = PicColors::soft(cat);
            ink = PicColors::of(cat);
        }
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        glyph::paint(p, QRectF(rect()), icon_, 28, ink);
    }

  private:
    int icon_;
    QString kind_;
};

// A timeline dot: 16 px, a 3 px ring; the newest visit's is filled with the accent.
class DashDot : public KitWidget {
  public:
    explicit DashDot(bool newest) : newest_(newest) { setFixedSize(16, 16); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The newest dot uses one colour for pen and brush and so looks solid; the others show a
        // grey-toned ring around the card's own colour.
        p.setPen(QPen(newest_ ? C::accent() : C::lineStrong(), 3));
        p.setBrush(newest_ ? C::accent() : C::coat());
        // The pen is centred on the path, 1.5 px to each side. A 13 px circle starting at 1.5
        // therefore covers 0 to 16 and fills the widget without being cut off.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }

  private:
    bool newest_;
};

// The wide timeline's row: a 2 px line behind the dots, 8 px inside each end, 7 px below the top.
class DashTrack : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The dots are 16 px high and sit at the top, so their centre is at y = 8 and a line from
        // 7 to 9 runs through it. The 8 px inset starts the line at the centre of the first dot;
        // at a width of 600 it is 584 px long. Child widgets paint over their parent, so the dots
        // cover the line.
        p.fillRect(QRectF(8, 7, width() - 16, 2), C::line());
    }
};

// The narrow timeline's rail: the dot 3 px below the top, and for all but the last visit a line
// from under the dot to the bottom.
class DashRail : public QWidget {
  public:
    DashRail(bool newest, bool last) : last_(last) {
        setFixedWidth(16);
        auto* dot = new DashDot(newest);
        // The dot is placed by hand, without a layout, because the line's start below is worked
        // out from this position.
        dot->setParent(this);
        dot->move(0, 3);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (last_) return;
        QPainter p(this);
        // The line starts at 19, which is the 3 px offset plus the 16 px dot, and x = 7 centres
        // its 2 px in the 16 px rail. A rail 80 px high gets a line of 61 px.
        p.fillRect(QRectF(7, 19, 2, height() - 19), C::line());
    }

  private:
    bool last_;
};

}  // namespace

// The order in which cards are added is their order within a group, and a group may come back
// empty.
std::array<QList<QWidget*>, 3> PatientDashPage::cards(const PatientSummary& s) {
    std::array<QList<QWidget*>, 3> groups;
    auto& [first, second, third] = groups;
    if (seesClinical()) first << safetyCard(s);
    // The test of s.last() is also a precondition: lastVisitCard() dereferences it without asking
    // again.
    if (!staff() && s.last()) first << lastVisitCard(s);
    if (seesClinical() && s.vitalVisits > 0) second << vitalsCard(s);
    if (!s.labs.isEmpty()) second << labCard(s);
    // apptsCard() decides for itself whether it has anything to show and returns null if not, so
    // null must not reach the list.
    if (QWidget* appts = apptsCard(s)) third << appts;
    if (seesReferrals() && !referrals().isEmpty()) third << referralsCard(s);
    if (!staff() && due() > 0) third << dueCard(s);
    if (medical() && !s.attachments.isEmpty()) third << attachmentsCard(s);
    return groups;
}

QWidget* PatientDashPage::firstVisitCard() {
    QPointer<PatientDashPage> self(this);
    auto* go = new Btn(L::t(QStringLiteral("med.vNew")), BtnKind::primary);
    go->setObjectName(QStringLiteral("dashFirstVisit"));
    go->setIcon(kCardsNewVisitGlyph);
    // newVisit() is a coroutine, so the press hands its task to Uncaught::spawn instead of waiting
    // for it.
    go->setOnPressed([self] {
        if (self) Uncaught::spawn(self->newVisit());
    });
    DashCardOptions o;
    o.subtitle = L::t(QStringLiteral("med.visitsNone"));
    auto* card = new DashCard(kCardsFirstGlyph, 0, L::t(QStringLiteral("dash.firstVisit")),
                              dash_parts::row({go}, 0), o);
    card->setObjectName(QStringLiteral("dashFirstVisitCard"));
    return card;
}

// The card has two parts: the follow-up date with its pill and a dividing line, which can be
// absent, and the next appointment with a button for those who may book.
QWidget* PatientDashPage::apptsCard(const PatientSummary& s) {
    const MedEssentials& med = AppSession::med();
    const QDate today = Clock::now().date();
    std::optional<QDate> follow;
    // The follow-up date is clinical, so without that right it stays unset and the whole upper
    // part is left out. Only the date is kept, because it is compared with today's date below.
    if (seesClinical())
        if (const std::optional<QDateTime> at = s.followUp()) follow = at->date();
    const std::optional<MedAppt> todays = todayAppt(), next = nextAppt();
    const bool mayBook = med.canBook();
    // A user who may book gets the card even when it is otherwise empty, since the button is then
    // its purpose.
    if (!follow && !next && !mayBook) return nullptr;
    QPointer<PatientDashPage> self(this);
    QList<QWidget*> parts;
    if (follow) {
        QList<QWidget*> texts;
        texts << dash_parts::text(
            L::f(QStringLiteral("dash.followOn"),
                 {*follow == today ? L::t(QStringLiteral("fu.today")) : dash::dayMonth(*follow)}),
            [] { return T::semi(15, C::ink()); }, QStringLiteral("dashFollowOn"));
        // s.last() is dereferenced here, so a follow-up date must always come with a last visit.
        texts << dash_parts::text(
            L::f(QStringLiteral("dash.setIn"), {dash::dayMonth(s.last()->VisitDate.date())}),
            [] { return T::reg(12.5, C::muted()); }, QStringLiteral("dashFollowSet"));
        QWidget* pill = nullptr;
        // The pill tells whether the follow-up is already covered by an appointment or is overdue.
        // The first case reads todays and the second reads next without a test, so followPill()
        // may return them only when that appointment exists.
        switch (dash_rules::followPill(*follow, todays, next, s, med, today)) {
            case dash_rules::FollowPill::bookedToday:
                pill = dash::okPill(L::f(QStringLiteral("dash.hasAppt"), {format::hm(todays->StartAt)}));
                break;
            case dash_rules::FollowPill::bookedLater:
                pill = dash::okPill(
                    L::f(QStringLiteral("dash.hasAppt"), {dash::dayMonth(next->StartAt.date())}));
                break;
            case dash_rules::FollowPill::overdue:
                pill = dash::critPill(L::t(QStringLiteral("dash.followOverdue")), kCardsWarnGlyph);
                break;
            case dash_rules::FollowPill::none:
                break;
        }
        // For none the pill stays null, and no empty row is added under the texts.
        if (pill) {
            pill->setObjectName(QStringLiteral("dashFollowPill"));
            texts << dash_parts::row({pill}, 0);
        }
        auto* leaf = new DayLeaf(*follow, 2, 74);
        parts << dash_parts::row({leaf, dash_parts::gap(texts, 4)}, 12, 1);
        auto* rule = new QWidget;
        auto* ruleBox = new QVBoxLayout(rule);
        ruleBox->setContentsMargins(0, 14, 0, 14);
        auto* line = new QWidget;
        line->setFixedHeight(1);
        // A plain QWidget does not fill itself from its palette unless this is set; without it the
        // line would be invisible.
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, C::lineSoft());
        line->setPalette(pal);
        ruleBox->addWidget(line);
        parts << rule;
    }
    // Without a next appointment the line says so rather than vanish, which leaves the booking
    // button beside a text.
    const QString nextText = next ? format::joinDot({dash::dayMonth(next->StartAt.date()),
                                                     format::hm(next->StartAt), next->DoctorName})
                                  : L::t(QStringLiteral("dash.noNext"));
    QList<QWidget*> nextRow{dash_parts::gap(
        {dash_parts::text(L::t(QStringLiteral("med.tdNext")), [] { return T::reg(12.5, C::muted()); }),
         dash_parts::text(
             nextText, [] { return T::semi(14, C::ink()); }, QStringLiteral("dashNextLine"))},
        2)};
    if (mayBook) {
        auto* bookBtn = new Btn(L::t(QStringLiteral("med.apBook")), BtnKind::ghost);
        bookBtn->setObjectName(QStringLiteral("dashBook"));
        bookBtn->setIcon(kCardsBookGlyph);
        bookBtn->setOnPressed([self] {
            if (self) self->book();
        });
        nextRow << bookBtn;
    }
    parts << dash_parts::row(nextRow, 8, 0);
    DashCardOptions o;
    o.divider = true;
    auto* card = new DashCard(kCardsApptsGlyph, 2, L::t(QStringLiteral("dash.followTitle")),
                              dash_parts::gap(parts, 0), o);
    card->setObjectName(QStringLiteral("dashAppts"));
    return card;
}

QWidget* PatientDashPage::referralsCard(const PatientSummary& s) {
    const MedEssentials& med = AppSession::med();
    const QList<MedAppt> all = referrals();
    QPointer<PatientDashPage> self(this);
    // Rows can be tapped only if a ticket screen is registered; otherwise onTap stays an empty
    // function.
    const bool opens = main_screens::has(main_screens::ticket);
    QList<QWidget*> rows;
    // At most four referrals get a row, while the pill in the header counts them all: with seven
    // there are four rows and a 7.
    for (const MedAppt& r : all.mid(0, kCardsShownReferrals)) {
        QWidget* face;
        const std::optional<MedDeptItem> dept = med.dept(r.DeptId);
        // A referral may point to a department that is no longer in the list. It then gets a
        // general icon here and a replacement name below.
        if (dept)
            face = PicAvatar::dept(*dept, 36);
        else
            face = new CatIcon(kCardsReferralsGlyph, 0, 36, 12, std::nullopt, true);
        const QString deptName = med.deptName(r.DeptId);
        QStringList charges;
        // Three charges at most are named, and the line does not wrap, so rows keep a similar
        // height.
        for (const MedCharge& c : r.Charges.mid(0, 3)) charges << c.Text;
        auto* name = dash_parts::text(
            deptName.isEmpty() ? L::t(QStringLiteral("tk.deptGone")) : deptName,
            [] { return T::semi(14, C::ink()); }, QStringLiteral("dashRefDept"));
        auto* detail = dash_parts::text(
            format::joinDot({charges.join(QStringLiteral(" · ")), dash::dayMonth(r.StartAt.date())}),
            [] { return T::reg(12, C::muted()); });
        detail->setWrap(false);
        QWidget* pill;
        const QString state = appt_rights::statusText(r, med);
        // A result outranks the status: a referral with status 3 that also has a result shows the
        // result pill. Status 3 alone is shown plainly, and every other status is highlighted with
        // a clock.
        if (s.withResult.contains(r.Id))
            pill = dash::okPill(L::t(QStringLiteral("tk.hasResult")));
        else if (r.Status == 3)
            pill = dash::plainPill(state);
        else
            pill = dash::highPill(state, kCardsClockGlyph);
        pill->setObjectName(QStringLiteral("dashRefPill"));
        QWidget* inner = dash_parts::row({face, dash_parts::gap({name, detail}, 2), pill}, 10, 1);
        std::function<void()> onTap;
        // The id is copied into the callback, because r belongs to a local list that is gone by
        // the time of a tap.
        if (opens)
            onTap = [self, id = r.Id] {
                if (self) self->openTicket(id);
            };
        // The inner CoatCard is there for the tap; without shadow, border or fill it does not look
        // like a card within the card.
        CoatCardOptions o;
        o.radius = 10;
        o.shadow = false;
        o.border = Qt::transparent;
        o.fill = Qt::transparent;
        o.padding = QMargins(4, 4, 4, 4);
        auto* row = new CoatCard(inner, o, onTap);
        row->setObjectName(QStringLiteral("dashRef-") + r.Id);
        rows << row;
    }
    DashCardOptions o;
    o.trailing = dash::plainPill(QString::number(all.size()));
    o.trailing->setObjectName(QStringLiteral("dashRefCount"));
    o.divider = true;
    auto* card = new DashCard(kCardsReferralsGlyph, 0, L::t(QStringLiteral("tk.list")),
                              dash_parts::gap(rows, 10), o, [self] {
                                  if (self) self->edit(QStringLiteral("tickets"));
                              });
    card->setObjectName(QStringLiteral("dashReferrals"));
    return card;
}

// cards() asks for this card only when due() is above zero, so the amount is not tested again.
QWidget* PatientDashPage::dueCard(const PatientSummary& s) {
    QPointer<PatientDashPage> self(this);
    auto* amount = dash_parts::text(
        patient_dues::text(due()), [] { return T::semi(28, C::ink()); }, QStringLiteral("dashDueAmount"));
    // The amount is kept left to right, so that its sign and digits hold their order in a
    // right-to-left language.
    amount->setLtr(true);
    amount->setWrap(false);
    QList<QWidget*> items{amount};
    // Users who may not bill still see the amount, but get no button.
    if (AppSession::med().canBill()) {
        auto* payBtn = new Btn(L::t(QStringLiteral("med.billPay")), BtnKind::primary);
        payBtn->setObjectName(QStringLiteral("dashPay"));
        payBtn->setIcon(kCardsDueGlyph);
        payBtn->setOnPressed([self] {
            if (self) self->pay();
        });
        items << payBtn;
    }
    DashCardOptions o;
    // The subtitle is left out when no oldest unpaid visit is known.
    if (s.oldestDue)
        o.subtitle = L::f(QStringLiteral("dash.owedFrom"), {dash::dayMonth(s.oldestDue->VisitDate.date())});
    // The whole amount stays readable: the button goes under it when both do not fit on one line.
    auto* line = new QWidget;
    auto* flow = new FlowLayout(line, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : items) flow->addWidget(item);
    auto* card = new DashCard(kCardsDueGlyph, 7, L::t(QStringLiteral("dash.owedTitle")), line, o);
    card->setObjectName(QStringLiteral("dashDue"));
    return card;
}

QWidget* PatientDashPage::attachmentsCard(const PatientSummary& s) {
    QPointer<PatientDashPage> self(this);
    auto* cells = new QWidget;
    auto* row = new QHBoxLayout(cells);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Three cells are always made, and those beyond the last attachment stay empty. They hold
    // their share of the width, so a single attachment takes a third of the row and does not
    // stretch across it.
    for (int i = 0; i < kCardsShownAttachments; ++i) {
        auto* cell = new QWidget;
        if (i < s.attachments.size()) {
            const MedAttachment& a = s.attachments[i];
            cell->setObjectName(QStringLiteral("dashAtt-") + a.Id);
            // A caption of blanks counts as none; the translated name of the kind, looked up under
            // med.attK. plus the kind, takes its place.
            const QString caption = a.Caption.trimmed();
            auto* text = dash_parts::text(
                caption.isEmpty() ? L::t(QStringLiteral("med.attK.") + a.Kind) : caption,
                [] { return T::reg(12, C::muted()); }, QStringLiteral("dashAttCaption"));
            text->setWrap(false);
            text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            auto* col = new QVBoxLayout(cell);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(6);
            col->addWidget(new DashAttTile(a.icon(), a.Kind));
            col->addWidget(text);
        }
        row->addWidget(cell, 1, Qt::AlignTop);
    }
    DashCardOptions o;
    // The pill counts all attachments, not only the three in the row.
    o.trailing = dash::plainPill(QString::number(s.attachments.size()));
    auto* card = new DashCard(kCardsAttachGlyph, 9, L::t(QStringLiteral("med.attTitle")), cells, o, [self] {
        if (self) self->edit(QStringLiteral("attachments"));
    });
    card->setObjectName(QStringLiteral("dashAttachments"));
    return card;
}

// The visits must not be empty, because the subtitle reads s.visits.last(). They are taken as
// newest first: index 0 gets the filled dot, and the last one gives the "since" date.
QWidget* PatientDashPage::timelineCard(const PatientSummary& s, bool wide) {
    QPointer<PatientDashPage> self(this);
    const QList<MedVisit> shown = s.visits.mid(0, kCardsShownVisits);
    // Builds the content of one visit for both layouts. It uses this only while the card is being
    // built; the tap, which comes later, goes through self.
    const auto node = [this, self](const MedVisit& v) -> QWidget* {
        QList<QWidget*> lines{dash_parts::text(
            dash::dayMonth(v.VisitDate.date()), [] { return T::semi(14, C::ink()); },
            QStringLiteral("dashTlDate"))};
        if (!v.DoctorName.isEmpty()) {
            auto* doctor = dash_parts::text(v.DoctorName, [] { return T::reg(12, C::muted()); });
            doctor->setWrap(false);
            lines << doctor;
        }
        // Medical users read the complaint and the diagnosis codes. The others see what is owed
        // for the visit, and only if it is above zero.
        if (medical()) {
            if (const QString complaint = format::firstLine(v.Complaint); !complaint.isEmpty()) {
                auto* c = dash_parts::text(
                    complaint, [] { return T::reg(13.5, C::ink()); }, QStringLiteral("dashTlComplaint"));
                c->setMaxLines(2);
                lines << c;
            }
            QList<QWidget*> codes;
            // Empty codes are skipped before counting, so a visit with the codes "", A, B, C, D
            // shows A, B and C.
            for (const MedDx& dx : v.Dx)
                if (!dx.Code.isEmpty() && codes.size() < 3) codes << dash_parts::code(dx.Code);
            if (!codes.isEmpty()) {
                auto* chips = new QWidget;
                auto* flow = new FlowLayout(chips, 4, 4);
                flow->setContentsMargins(0, 0, 0, 0);
                for (QWidget* c : codes) flow->addWidget(c);
                lines << chips;
            }
        } else if (const double owed = v.due(); owed > 0) {
            lines << dash_parts::text(
                L::f(QStringLiteral("med.due"), {patient_dues::text(owed)}),
                [] { return T::reg(12.5, C::highText()); }, QStringLiteral("dashTlDue"));
        }
        CoatCardOptions o;
        o.radius = 10;
        o.shadow = false;
        o.border = Qt::transparent;
        o.fill = Qt::transparent;
        o.padding = QMargins(2, 2, 2, 2);
        // The id is copied, since the visit referred to by v may be gone when the tap comes.
        auto* box = new CoatCard(dash_parts::gap(lines, 3), o, [self, id = v.Id] {
            if (self) self->openVisit(id);
        });
        box->setObjectName(QStringLiteral("dashTl-") + v.Id);
        return box;
    };
    QWidget* body;
    if (wide) {
        body = new DashTrack;
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(18);
        // The loop runs to six even with fewer visits, so the columns keep their width and the
        // dots their places on the track. At 690 px the five gaps of 18 take 90 and each column
        // gets about 100 px, whether there are two visits or six.
        for (int i = 0; i < kCardsShownVisits; ++i) {
            auto* column = new QWidget;
            if (i < shown.size()) {
                auto* col = new QVBoxLayout(column);
                col->setContentsMargins(0, 0, 0, 0);
                col->setSpacing(10);
                // The dot must be the first item, with no margin above it, to lie on the line that
                // DashTrack paints at a fixed height.
                col->addWidget(new DashDot(i == 0), 0, Qt::AlignLeading);
                col->addWidget(node(shown[i]));
                // The stretch takes up the spare height, so a short column does not drift down
                // from the track.
                col->addStretch(1);
            }
            row->addWidget(column, 1);
        }
    } else {
        QList<QWidget*> blocks;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            auto* block = new QWidget;
            auto* row = new QHBoxLayout(block);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            // With a single visit both flags are true: a filled dot and no line.
            row->addWidget(new DashRail(i == 0, i + 1 == shown.size()));
            row->addWidget(node(shown[i]), 1);
            blocks << block;
        }
        body = dash_parts::gap(blocks, 16);
    }
    // Doctors are counted over all visits, not only the ones shown, and are mentioned only when
    // there is more than one.
    const int doctors = dash_rules::doctorCount(s.visits);
    DashCardOptions o;
    o.subtitle = format::joinDot(
        {L::f(QStringLiteral("dash.since"), {dash::dayMonth(s.visits.last().VisitDate.date(), true)}),
         doctors > 1 ? L::f(QStringLiteral("dash.doctors"), {doctors}) : QString()});
    auto* count = dash::plainPill(QString::number(s.visits.size()));
    count->setObjectName(QStringLiteral("dashVisitCount"));
    auto* all = new Btn(L::t(QStringLiteral("dash.showAll")), BtnKind::ghost);
    all->setObjectName(QStringLiteral("dashVisitsAll"));
    all->setHeight(34);
    // The full list is not unfolded here; the patient's page opens at its visits.
    all->setOnPressed([self] {
        if (self) self->edit(QStringLiteral("visits"));
    });
    o.trailing = dash_parts::row({count, all}, 8);
    o.divider = true;
    auto* card = new DashCard(kCardsVisitsGlyph, 0, L::t(QStringLiteral("med.visits")), body, o);
    card->setObjectName(QStringLiteral("dashVisits"));
    return card;
}
