// QuickVisitPage: the head, the cards, the follow-up and the side panel.
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/fees_picker.h"
#include "ui/fields/amount_prompt.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/quick_visit/quick_card_frame.h"
#include "ui/pages/quick_visit/quick_chip.h"
#include "ui/pages/quick_visit/quick_dx_card.h"
#include "ui/pages/quick_visit/quick_fees.h"
#include "ui/pages/quick_visit/quick_rx_card.h"
#include "ui/pages/quick_visit/quick_square.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/pages/visit/visit_rules.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/pressure_pair.h"
#include "ui/patient_history/patient_history.h"

namespace {

constexpr int kQvVitalsGlyph = 60066;
constexpr int kQvFollowUpGlyph = 60283;
constexpr int kQvFeesGlyph = 61283;
constexpr int kQvRemoveGlyph = 57676;  // "close"

// Null items are skipped, so callers can pass optional cards and lines straight from methods that
// may return null. The column becomes the parent of the items it takes and is itself without a
// parent until the caller places it.
QWidget* qvColumn(const QList<QWidget*>& items, int gap) {
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (QWidget* item : items)
        if (item) box->addWidget(item);
    return w;
}

// Unlike in qvColumn, each item must be non-null. The default alignment keeps items at the top at
// their own height; passing an empty alignment lets them fill the row's height.
QWidget* qvRow(const QList<QPair<QWidget*, int>>& items, int gap, Qt::Alignment align = Qt::AlignTop) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (const auto& [item, stretch] : items) box->addWidget(item, stretch, align);
    return w;
}

// Quantity × price − discount, read left to right in every language. Left-to-right marks hold each
// sign between its figures: Arabic-Indic digits pull the signs between them to the right, so the
// line would otherwise read "150 × 1" even in a left-to-right paragraph.
QWidget* qvFlow(const QList<QWidget*>& items) {
    auto* w = new QWidget;
    auto* flow = new FlowLayout(w, 6, 6);
    for (QWidget* item : items) flow->addWidget(item);
    return w;
}

// A field's label under a small icon in the vitals' category colour, on one line.
QWidget* qvLabel(const QString& text, int icon) {
    auto* mark = new KitText(glyph::text(icon), [] {
        TextStyle s = T::reg(14, PicColors::of(4));
        s.family = glyph::font(14).family();
        s.fallback.reset();
        return s;
    });
    auto* label = new KitText(text, [] { return T::semi(12.5, C::muted()); });
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(mark);
    box->addWidget(label, 1);
    return w;
}

QString qvT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// A line in the palette's line colour: 1 wide when `upright`, else 1 high.
QWidget* qvRule(bool upright) {
    // The colour is read once into the palette here, so the line keeps it until it is built again.
    auto* line = new QWidget;
    if (upright)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, C::line());
    line->setPalette(pal);
    return line;
}

// Zero, the doctor's own date and any other number share the last key, so a new chip length needs
// its own case here or it would carry the same label as 0.
QString qvFuKey(int days) {
    switch (days) {
        case 7:
            return QStringLiteral("qk.fu7");
        case 14:
            return QStringLiteral("qk.fu14");
        case 30:
            return QStringLiteral("qk.fu30");
        case 90:
            return QStringLiteral("qk.fu90");
        default:
            return QStringLiteral("qk.fu0");
    }
}

QStringList qvChronic(const MedPatient& p) {
    QStringList out;
    for (const MedSafetyItem& s : p.Safety)
        if (s.Kind == 2 && !s.Text.trimmed().isEmpty()) out << s.Text;
    return out;
}

}  // namespace

// Needs loadError_ to hold a value, since it is read without a test.
QWidget* QuickVisitPage::failedBody() {
    auto* message = page_parts::ink(qvT("error") + QStringLiteral(": ") + *loadError_, 14);
    message->setObjectName(QStringLiteral("qvLoadError"));
    auto* back = new Btn(qvT("back"), BtnKind::ghost);
    back->setObjectName(QStringLiteral("qvBack"));
    QPointer<QuickVisitPage> self(this);
    back->setOnPressed([self] {
        if (self) self->leaveWith({});
    });
    auto* w = qvColumn({message, qvRow({{back, 0}, {new QWidget, 1}}, 8)}, 12);
    w->setContentsMargins(16, 16, 16, 16);
    auto* holder = qvColumn({w}, 0);
    static_cast<QVBoxLayout*>(holder->layout())->addStretch(1);
    return holder;
}

// drawnWide_ decides the whole split: when wide, the scrolling cards stand beside the side panel,
// else they stand alone. The allergy strip is outside the scroll area, so it stays in view while
// the cards move.
QWidget* QuickVisitPage::body() {
    QVBoxLayout* col = nullptr;
    auto* scroll = page_parts::scrollColumn(&col, 12);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("qvList"));
    col->addWidget(cardList());
    col->addStretch(1);
    QWidget* main = scroll;
    // Cleared first because refreshCards takes a non-null side_ as the sign that there is a panel
    // to replace.
    side_ = nullptr;
    if (drawnWide_) {
        side_ = sidePanel();
        // The empty alignment lets the scroll area and the panel take the full height; the default
        // would hold them at the top.
        main = qvRow({{scroll, 1}, {side_, 0}}, 0, {});
    }
    auto* allergy = new AllergyStrip(patient_.allergies());
    allergy->setObjectName(QStringLiteral("qvAllergies"));
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(allergy);
    box->addWidget(main, 1);
    return w;
}

// The diagnosis and prescription cards are reused, so they keep their state, while the others are
// built from the page's data. The fees card may be null, and so is the follow-up card when wide,
// where the side panel shows its chips instead.
QWidget* QuickVisitPage::cardList() {
    feesCard_ = feesCard();
    fuCard_ = drawnWide_ ? nullptr : fuCard();
    return qvColumn({head(), vitalsCard(), dxCard_, rxCard_, feesCard_, fuCard_}, 12);
}

// Swaps a card in place. The old card must sit in a box layout; with an empty slot the new card is
// only remembered, not inserted, so the caller has to place it. A null `fresh` takes the card away
// and leaves the slot null.
void QuickVisitPage::replaceCard(QPointer<QWidget>& slot, QWidget* fresh) {
    QWidget* old = slot;
    slot = fresh;
    if (!old) return;
    auto* box = static_cast<QBoxLayout*>(old->parentWidget()->layout());
    // Read before the removal, which would lose the position: an old card at 4 gives its successor
    // 4.
    const int at = box->indexOf(old);
    box->removeWidget(old);
    old->hide();
    // Deleted later, as the change may come from a tap inside this very card; it is hidden now so
    // that it does not show until then.
    old->deleteLater();
    if (fresh) box->insertWidget(at, fresh);
}

void QuickVisitPage::refreshCards() {
    // The fees card comes and goes with the charges; it stands after the prescription, before the
    // follow-up.
    QWidget* fees = feesCard();
    // An existing card is replaced, or removed when `fees` is null. A card that appears for the
    // first time has no old position and goes right after the prescription: with that at 3, it is
    // inserted at 4 and the follow-up moves from 4 to 5.
    if (feesCard_) {
        replaceCard(feesCard_, fees);
    } else if (fees && rxCard_) {
        auto* box = static_cast<QBoxLayout*>(rxCard_->parentWidget()->layout());
        box->insertWidget(box->indexOf(rxCard_) + 1, fees);
        feesCard_ = fees;
    }
    // These two slots are filled only in the layout that shows them, so testing them is enough to
    // refresh the right one.
    if (fuCard_) replaceCard(fuCard_, fuCard());
    if (side_) replaceCard(side_, sidePanel());
}

// Null children are left out, which lets the follow-up card pass its note line even when there is
// none.
QWidget* QuickVisitPage::card(int cat, int icon, const QString& title, QList<QWidget*> children,
                              QWidget* trailing) {
    auto* frame = new QuickCardFrame(cat, icon, title);
    for (QWidget* child : children)
        if (child) frame->content()->addWidget(child);
    if (trailing) frame->setTrailing(trailing);
    return frame;
}

// Null when the patient has no chronic condition, so the callers add no empty row.
QWidget* QuickVisitPage::chronicChips() {
    const QStringList chronic = qvChronic(patient_);
    if (chronic.isEmpty()) return nullptr;
    QList<QWidget*> chips;
    for (const QString& text : chronic) {
        TagChipOptions o;
        o.dot = PicColors::of(6);
        auto* chip = new TagChip(text, o);
        chip->setObjectName(QStringLiteral("qvChronic"));
        chips << chip;
    }
    return qvFlow(chips);
}

QWidget* QuickVisitPage::head() {
    auto* avatar = new InitialsAvatar(patient_.Name, patient_.Id, 48);
    auto* name = new KitText(patient_.Name, [] { return T::bold(18); });
    name->setMaxLines(2);
    name->setWrap(true);
    name->setObjectName(QStringLiteral("qvPatient"));
    // Any gender other than 1 or 2 gives an empty text, and a file number below 1 counts as none.
    const QString gender = patient_.Gender == 1   ? qvT("med.male")
                           : patient_.Gender == 2 ? qvT("med.female")
                                                  : QString();
    const QString file = patient_.FileNo >= 1
                             ? L::f(QStringLiteral("dash.fileNo"), {QString::number(patient_.FileNo)})
                             : QString();
    auto* facts = new KitText(format::joinDot({patient_.ageText(), gender, file}), [] { return T::muted(); });
    facts->setObjectName(QStringLiteral("qvFacts"));
    QList<QWidget*> parts{qvRow({{avatar, 0}, {qvColumn({name, facts}, 2), 1}}, 12)};
    if (QWidget* chips = chronicChips()) parts << chips;
    if (visit_rules::offersSendDept(AppSession::med(), patient_.Id)) {
        auto* send = new Btn(qvT("tk.send"), BtnKind::ghost);
        send->setObjectName(QStringLiteral("qvSend"));
        QPointer<QuickVisitPage> self(this);
        send->setOnPressed([self] {
            if (self) Uncaught::spawn(self->sendToDepts());
        });
        parts << qvRow({{send, 0}, {new QWidget, 1}}, 0);
    }
    return new CoatCard(qvColumn(parts, 10));
}

// The appointments returned are not used, and nothing of the page is touched after the wait, so no
// check that it still lives is needed.
QCoro::Task<> QuickVisitPage::sendToDepts() {
    QCoro::Task<std::optional<QList<MedAppt>>> sending = send_dept::sendToDepts(this, patient_);
    co_await sending;
}

// `text` must point to a string that lives as long as the page, such as a member of vitals_: the
// field starts from it and writes each change back through the pointer.
QWidget* QuickVisitPage::vitalField(const QString& key, QString* text, const QString& label, int icon) {
    FieldOptions o;
    o.keyboard = KeyboardKind::decimal;
    o.ltr = true;
    o.centered = true;
    auto* f = new Field(*text, o);
    f->setObjectName(key);
    QPointer<QuickVisitPage> self(this);
    // The page is checked before the write, because `text` points into it.
    connect(f, &Field::changed, this, [self, text](const QString& typed) {
        if (!self) return;
        *text = typed;
        self->edited();
    });
    QWidget* column = qvColumn({qvLabel(label, icon), f}, 4);
    // Kept under the field's key so that showPrevious can add its line below the field afterwards.
    vitalColumns_.insert(key, static_cast<QVBoxLayout*>(column->layout()));
    return column;
}

// Adds the earlier value under each vital that has one. It can be called again: a line is found by
// its name, qvPulsePrev for qvPulse, and is not added twice.
void QuickVisitPage::showPrevious() {
    const QuickVitals::Previous prev = QuickVitals::previousOf(lastMeasured_);
    // The pointers refer to `prev`, which therefore has to stay alive until the loop ends.
    const QList<QPair<QString, const std::optional<QString>*>> lines{
        {QStringLiteral("qvBp"), &prev.bp},
        {QStringLiteral("qvPulse"), &prev.pulse},
        {QStringLiteral("qvTemp"), &prev.temp},
        {QStringLiteral("qvWeight"), &prev.weight}};
    for (const auto& [key, value] : lines) {
        QVBoxLayout* column = vitalColumns_.value(key);
        const QString name = key + QStringLiteral("Prev");
        // Skips a vital whose column is not drawn, one without an earlier value, and one that
        // already shows its line.
        if (!column || !*value || column->parentWidget()->findChild<QWidget*>(name)) continue;
        auto* line =
            new KitText(L::f(QStringLiteral("fee.prev"), {**value}), [] { return T::reg(11.5, C::muted()); });
        line->setAlignment(Qt::AlignHCenter);
        line->setObjectName(name);
        column->addWidget(line);
    }
}

QWidget* QuickVisitPage::vitalsCard() {
    // The old entries point to layouts of the card drawn before, so they must go before new
    // columns are entered.
    vitalColumns_.clear();
    QWidget* bp;
    {
        FieldOptions o;
        o.keyboard = KeyboardKind::decimal;
        o.ltr = true;
        o.centered = true;
        auto* sys = new Field(vitals_.bpSys, o);
        sys->setObjectName(QStringLiteral("qvBpSys"));
        auto* dia = new Field(vitals_.bpDia, o);
        dia->setObjectName(QStringLiteral("qvBpDia"));
        QPointer<QuickVisitPage> self(this);
        // The comma keeps both steps under the one test, so neither the value nor the edit is
        // touched once the page is gone.
        connect(sys, &Field::changed, this, [self](const QString& t) {
            if (self) self->vitals_.bpSys = t, self->edited();
        });
        connect(dia, &Field::changed, this, [self](const QString& t) {
            if (self) self->vitals_.bpDia = t, self->edited();
        });
        QWidget* pair = pressure_pair::row(sys, dia, 16);
        bp = qvColumn({qvLabel(qvT("med.bp"), kQvVitalsGlyph), pair}, 4);
        // Both pressure fields share one column and one key, so the earlier pressure appears as a
        // single line under the pair.
        vitalColumns_.insert(QStringLiteral("qvBp"), static_cast<QVBoxLayout*>(bp->layout()));
    }
    QWidget* pulse = vitalField(QStringLiteral("qvPulse"), &vitals_.pulse, qvT("med.pulse"), kQvVitalsGlyph);
    QWidget* temp = vitalField(QStringLiteral("qvTemp"), &vitals_.temp, qvT("med.temp"), kQvVitalsGlyph);
    QWidget* weight =
        vitalField(QStringLiteral("qvWeight"), &vitals_.weight, qvT("med.weight"), kQvVitalsGlyph);
    QWidget* groups;
    // When wide, the stretches 3, 2, 2, 2 give the blood pressure, which has two fields, a third
    // of the room shared out. When narrow, the four stand two by two.
    if (drawnWide_)
        groups = qvRow({{bp, 3}, {pulse, 2}, {temp, 2}, {weight, 2}}, 12);
    else
        groups = qvColumn({qvRow({{bp, 1}, {pulse, 1}}, 12), qvRow({{temp, 1}, {weight, 1}}, 12)}, 12);
    FieldOptions o;
    o.keyboard = KeyboardKind::multiline;
    o.maxLines = std::nullopt;
    o.minLines = 2;
    auto* complaint = new Field(vitals_.complaint, o);
    complaint->setObjectName(QStringLiteral("qvComplaint"));
    QPointer<QuickVisitPage> self(this);
    connect(complaint, &Field::changed, this, [self](const QString& t) {
        if (self) self->vitals_.complaint = t, self->edited();
    });
    QWidget* frame = card(4, kQvVitalsGlyph, qvT("qk.vitalsComplaint"),
                          {groups, qvLabel(qvT("med.complaint"), kQvVitalsGlyph), complaint});
    // Has to come after the four columns are entered, as it finds them through vitalColumns_.
    showPrevious();
    return frame;
}

// Null when the clinic has no services and the visit no charges. Charges alone still bring the
// card, since its chips are where they can be removed.
QWidget* QuickVisitPage::feesCard() {
    const QList<MedServiceItem>& services = AppSession::med().services;
    if (services.isEmpty() && charges_.isEmpty()) return nullptr;
    const quick_fees::Squares squares = quick_fees::squaresOf(services, serviceUse_, drawnWide_);
    QPointer<QuickVisitPage> self(this);
    QList<QWidget*> cells;
    for (const MedServiceItem& s : squares.services) {
        // The service is captured by copy, so a tap does not depend on the list the square was
        // made from.
        auto* sq =
            new QuickSquare(s.label(), format::n0(s.price), quick_fees::has(charges_, s.id), [self, s] {
                if (!self) return;
                quick_fees::toggle(self->charges_, s);
                self->touch();
            });
        sq->setObjectName(QStringLiteral("qvFee-") + QString::number(s.id));
        cells << sq;
    }
    if (squares.more) {
        // The count is of all the services, not of those left without a square: with 30 services
        // it says 30, however many are drawn.
        auto* more = new QuickSquare(qvT("fee.title"), L::f(QStringLiteral("qk.moreFees"), {services.size()}),
                                     false, [self] {
                                         if (self) Uncaught::spawn(self->moreFees());
                                     });
        more->setObjectName(QStringLiteral("qvFeeMore"));
        cells << more;
    }
    QList<QWidget*> parts;
    if (!cells.isEmpty()) parts << new EqualGrid(drawnWide_ ? 6 : 3, cells, 8);
    QList<QWidget*> chips;
    for (const quick_fees::Chip& c : quick_fees::chipsOf(charges_, services, squares.services)) {
        // The index is the charge's place in charges_ at the time of drawing, so the chips must be
        // redrawn after each change of the list. A tap with an index now past the end is ignored.
        const int index = c.index;
        TagChipOptions o;
        o.icon = kQvRemoveGlyph;
        auto* chip = new TagChip(c.label, o);
        chip->setObjectName(QStringLiteral("qvCharge-") + QString::number(index));
        chip->setOnTap([self, index] {
            if (!self || index >= self->charges_.size()) return;
            self->charges_.removeAt(index);
            self->touch();
        });
        chips << chip;
    }
    if (!chips.isEmpty()) parts << qvFlow(chips);
    QWidget* pill = nullptr;
    // A total of zero shows no pill.
    if (total() > 0)
        pill = dash::catPill(qvT("qk.total") + QStringLiteral(" ") + format::n0(total()), 0, std::nullopt,
                             QStringLiteral("qvTotal"));
    return card(7, kQvFeesGlyph, qvT("med.chTitle"), parts, pill);
}

// Runs the picker, then up to two prompts for a charge in free words. The page may be closed
// during each wait, so it is checked after every one before a member is used.
QCoro::Task<> QuickVisitPage::moreFees() {
    QPointer<QuickVisitPage> self(this);
    auto picking = pickCharges(this, AppSession::med().services);
    const std::optional<PickedCharges> picked = co_await picking;
    if (!self || !picked) co_return;
    // Merged before the prompts, so giving up on the free-text charge keeps the services already
    // picked.
    quick_fees::merge(charges_, picked->lines);
    if (picked->free) {
        dialogs::PromptOptions described;
        described.maxLength = 150;
        auto asking = dialogs::prompt(this, qvT("med.chAdd"), qvT("med.chFreePrompt"), described);
        const std::optional<QString> text = co_await asking;
        if (!self) co_return;
        if (text && !text->trimmed().isEmpty()) {
            dialogs::PromptOptions costed;
            costed.keyboard = KeyboardKind::decimal;
            costed.maxLength = 12;
            auto pricing =
                amount_prompt::ask(this, qvT("med.chAdd"), qvT("med.txCost"), qvT("med.txCost"), costed);
            const std::optional<double> price = co_await pricing;
            if (!self) co_return;
            MedCharge c;
            // A free-text charge carries service id 0 and quantity 1. Its text is trimmed and its
            // price is never below 0: " Dressing " at 50 becomes "Dressing", 1 at 50, while a
            // price given up or of -5 becomes 0.
            c.SrvId = 0;
            c.Text = text->trimmed();
            c.Qty = 1;
            c.Price = std::max(price.value_or(0), 0.0);
            charges_.append(c);
        }
    }
    // Reached once for the merged and the free lines together, also when a prompt was cancelled;
    // giving up in the picker returns before it.
    touch();
}

// One chip for each offered length, with the current one selected. A date of the doctor's own
// matches none of them, so it gets an extra chip, always selected and without an action on tap.
QWidget* QuickVisitPage::fuChips() {
    QPointer<QuickVisitPage> self(this);
    QList<QWidget*> chips;
    for (int days : QuickFollowUp::chips()) {
        auto* chip = new QuickChip(L::t(qvFuKey(days)), fu_.days == days, [self, days] {
            if (self) Uncaught::spawn(self->setFu(days));
        });
        chip->setObjectName(QStringLiteral("qvFu-") + QString::number(days));
        chips << chip;
    }
    if (fu_.days == QuickFollowUp::ownDate && fu_.date.isValid()) {
        auto* own = new QuickChip(dash::dayMonth(fu_.date), true, {});
        own->setObjectName(QStringLiteral("qvFuOwn"));
        chips << own;
    }
    return qvFlow(chips);
}

QWidget* QuickVisitPage::fuNoteLine() {
    // The zero test matters because fuNote_ is renewed only after a wait: choosing no follow-up
    // hides the earlier note at once.
    if (fuNote_.isEmpty() || fu_.days == 0) return nullptr;
    auto* note = new KitText(fuNote_, [] { return T::reg(12, C::muted()); });
    note->setWrap(true);
    note->setObjectName(QStringLiteral("qvFuNote"));
    return note;
}

QWidget* QuickVisitPage::fuCard() {
    return card(2, kQvFollowUpGlyph, qvT("med.followUp"), {fuChips(), fuNoteLine()});
}

// Choosing a length drops any date of the doctor's own. The choice counts at once, then the time
// is worked out, and a second redraw brings the new note.
QCoro::Task<> QuickVisitPage::setFu(int days) {
    QPointer<QuickVisitPage> self(this);
    fu_.days = days;
    fu_.date = QDate();
    touch();
    auto planning = planFollowUp();
    co_await planning;
    if (self) redrawSoon();
}

// Turns the planned time into the note; when there is no time the note becomes empty.
QCoro::Task<> QuickVisitPage::planFollowUp() {
    QPointer<QuickVisitPage> self(this);
    auto timing = followUpTime();
    const std::optional<QDateTime> at = co_await timing;
    if (!self) co_return;
    fuNote_ = at ? quick_follow_up::note(*at) : QString();
}

// Works in steps that need each other: the day asked for, the clinic's hours, the working day
// these give, that day's appointments, and last a slot among them. Empty when no follow-up is set
// or the page closed meanwhile.
QCoro::Task<std::optional<QDateTime>> QuickVisitPage::followUpTime() {
    QPointer<QuickVisitPage> self(this);
    const std::optional<QDateTime> day = fu_.day(visit_.VisitDate);
    if (!day) co_return std::nullopt;
    const MedEssentials& med = AppSession::med();
    const QString slug = AppSession::clinicScope();
    WorkHours hours;
    // Hours already held are used as they are; otherwise they are read for this call and not
    // stored on the page.
    if (hours_) {
        hours = *hours_;
    } else {
        auto reading = WorkHours::forClinic(med.hours, slug, med.clinic.country);
        hours = co_await reading;
    }
    const QDate working = quick_follow_up::workingDay(hours, day->date());
    // The list is read for the working day, which may differ from the day asked for, as the slot
    // is looked for on that one.
    auto listing = MedStore::apptsForDay(slug, working);
    const MedStore::DayList appts = co_await listing;
    // Between the waits only locals and the session are used, so this one check is enough before
    // visit_ is read again.
    if (!self) co_return std::nullopt;
    // A visit without a doctor is planned for the signed-in user. An appointment list that could
    // not be read counts as empty, so a time is still proposed.
    const QString doctor = visit_.DoctorUser.isEmpty() ? AppSession::userName() : visit_.DoctorUser;
    co_return quick_follow_up::slotOn(hours, working, visit_.VisitDate.time(),
                                      appts ? *appts : QList<MedAppt>(), doctor, AppSession::med());
}

// Lists the visit as it now stands, read only from the page's data; it is built anew with the side
// panel rather than updated line by line.
QWidget* QuickVisitPage::summary() {
    const auto heading = [](const char* key) { return new KitText(qvT(key), [] { return T::bold(13.5); }); };
    const auto mutedLine = [](const QString& text) {
        auto* t = new KitText(text, [] { return T::reg(13, C::muted()); });
        t->setWrap(true);
        return t;
    };
    QList<QWidget*> parts;
    if (QWidget* chips = chronicChips()) parts << chips;
    parts << heading("med.dx");
    if (visit_.Dx.isEmpty()) {
        parts << mutedLine(qvT("med.dxNone"));
    } else {
        for (const MedDx& d : visit_.Dx) {
            QStringList bits{d.Text};
            if (!d.Code.isEmpty()) bits << d.Code;
            parts << mutedLine(bits.join(QStringLiteral(" · ")));
        }
    }
    parts << heading("med.rx");
    if (rxLines_.isEmpty()) parts << mutedLine(QStringLiteral("—"));
    // The rows come from the prescription card, so their buttons act on that card's lines. The
    // index must mean the same line in rxLines_ and in the card; a row the card does not have is
    // skipped.
    for (int i = 0; rxCard_ && i < rxLines_.size(); ++i)
        if (QWidget* row = rxCard_->lineRow(i)) parts << row;
    parts << heading("med.chTitle");
    if (charges_.isEmpty()) {
        parts << mutedLine(QStringLiteral("—"));
    } else {
        for (const MedCharge& c : charges_) {
            // A discount of 0 is passed as an empty text: 2 at 150 without discount hands over
            // "2", "150" and nothing.
            auto* amount =
                new KitText(figure_text::times(format::n0(c.Qty), format::n0(c.Price),
                                               c.Discount != 0 ? format::n0(c.Discount) : QString()),
                            [] { return T::reg(13, C::muted()); });
            amount->setObjectName(QStringLiteral("qvSideCharge"));
            amount->setLtr(true);
            parts << qvRow({{mutedLine(c.Text), 1}, {amount, 0}}, 8);
        }
        auto* sum = new KitText(format::n0(total()), [] { return T::bold(13.5); });
        sum->setLtr(true);
        sum->setObjectName(QStringLiteral("qvSideTotal"));
        parts << qvRow({{heading("qk.total"), 1}, {sum, 0}}, 8);
    }
    // The chips stand here because the wide layout has no follow-up card. The note may be null,
    // and qvColumn then drops it.
    parts << heading("med.followUp") << fuChips() << fuNoteLine();
    return qvColumn(parts, 8);
}

// Stacks the tabs, the content and the closing block. Only the content stretches, so the block
// stays at the bottom however long the summary or the history is.
QWidget* QuickVisitPage::sidePanel() {
    QPointer<QuickVisitPage> self(this);
    auto* seg = new BandSeg(
        {qvT("qk.thisVisit"), qvT("hist.title")}, showHistory_ ? 1 : 0,
        [self](int i) {
            if (!self) return;
            // The chosen tab is kept on the page, not in the control, because the panel is rebuilt
            // on each refresh and would otherwise fall back to the first tab.
            self->showHistory_ = i == 1;
            self->redrawSoon();
        },
        {QStringLiteral("qvThisVisit"), QStringLiteral("qvHistory")}, true);
    QWidget* content;
    if (showHistory_) {
        const MedPatient patient = patient_;
        content = new PatientHistory(patient_.Id, visit_.Id, [self, patient](const QString& visitId) {
            if (self)
                Uncaught::spawn([](QPointer<QuickVisitPage> page, MedPatient p, QString id) -> QCoro::Task<> {
                    // The page, patient and id come in as parameters, which the coroutine keeps in
                    // its own frame. As captures they would belong to the lambda, which is gone
                    // once the spawning statement ends, while the visit may still be open.
                    if (!page) co_return;
                    auto showing = dialogs::push(page, new VisitPage(std::move(p), id));
                    co_await showing;
                }(self, patient, visitId));
        });
    } else {
        QVBoxLayout* col = nullptr;
        auto* scroll = page_parts::scrollColumn(&col, 8);
        col->addWidget(summary());
        col->addStretch(1);
        content = scroll;
    }
    auto* line = qvRule(false);
    auto* foot = qvColumn({closeBlock()}, 0);
    foot->setContentsMargins(16, 10, 16, 12);
    auto* panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette panelPal = panel->palette();
    panelPal.setColor(QPalette::Window, C::coat());
    panel->setPalette(panelPal);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 12, 0, 0);
    box->setSpacing(10);
    box->addWidget(qvRow({{seg, 0}, {new QWidget, 1}}, 0), 0);
    // Only the tabs and the foot get the 16 at the sides; the panel itself has none, so the line
    // above the foot runs its full width.
    box->itemAt(0)->widget()->setContentsMargins(16, 0, 16, 0);
    box->addWidget(content, 1);
    box->addWidget(line);
    box->addWidget(foot);
    // The empty alignment stretches the upright line and the panel over the whole height.
    QWidget* side = qvRow({{qvRule(true), 0}, {panel, 1}}, 0, {});
    side->setObjectName(QStringLiteral("qvSide"));
    side->setFixedWidth(kSideWidth);
    return side;
}

// Empties the bar and fills it again only in the narrow layout with the visit loaded. When wide,
// the closing block stands in the side panel instead.
void QuickVisitPage::refreshBar() {
    auto* box = static_cast<QVBoxLayout*>(barHolder_->layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The widget is detached at once but deleted later, since the refresh may have been
            // started by a button inside it. The layout item is separate and belongs to the caller
            // after takeAt, hence its own delete.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const bool bar = !drawnWide_ && !loading_ && !loadError_;
    if (bar) box->addWidget(closeBlock());
    // The parent is hidden along with the bar, so that no empty strip is left at the bottom.
    if (QWidget* footer = barHolder_->parentWidget()) footer->setVisible(bar);
}
