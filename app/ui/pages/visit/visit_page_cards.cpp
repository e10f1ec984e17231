// VisitPage: the head card, the folding cards and their bodies.
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_templates.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/look.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_box.h"
#include "ui/fields/optional_date.h"
#include "ui/fields/time_box.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/attachments/attachments_view.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/visit/visit_bill_rules.h"
#include "ui/pages/visit/visit_charges.h"
#include "ui/pages/visit/visit_charges_card.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/pages/visit/visit_rules.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/fold_card.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/pressure_pair.h"

namespace {

constexpr int kVisitLockGlyph = 59543;  // "lock"

// A column of the widgets, full width, `gap` apart.
QWidget* visitSpaced(const QList<QWidget*>& items, int gap) {
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (QWidget* item : items) box->addWidget(item);
    return w;
}

QString visitCount(qsizetype n) {
    return QString::number(n);
}

}  // namespace

// Builds the top card from patient_ and the visit. The avatar row is there for everyone. The
// allergy chips, the status line and the send button join `parts` only when they have something to
// show, so an absent one leaves no gap in the spaced column. cards() adds this card before it asks
// medical(), so nothing in here may rely on that check.
QWidget* VisitPage::head() {
    auto* avatar = new InitialsAvatar(patient_.Name, patient_.Id, 48);
    auto* name = new KitText(patient_.Name, [] { return T::bold(18); });
    name->setMaxLines(2);
    name->setObjectName(QStringLiteral("visitPatient"));
    // Gender is a code: 1 and 2 have a word, and any other value gives an empty string instead of
    // a guess.
    const QString gender = patient_.Gender == 1   ? L::t(QStringLiteral("med.male"))
                           : patient_.Gender == 2 ? L::t(QStringLiteral("med.female"))
                                                  : QString();
    // File numbers start at 1, so 27 shows as "#27" while 0 gives an empty part.
    const QString file =
        patient_.FileNo >= 1 ? QStringLiteral("#") + QString::number(patient_.FileNo) : QString();
    auto* facts = new KitText(format::joinDot({patient_.ageText(), gender, file}), [] { return T::muted(); });
    facts->setObjectName(QStringLiteral("visitFacts"));
    auto* who = new QWidget;
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(12);
    // The name may wrap to two lines. Top alignment keeps the avatar level with the first one, and
    // the stretch on the text column gives it the rest of the width.
    whoRow->addWidget(avatar, 0, Qt::AlignTop);
    whoRow->addWidget(visitSpaced({name, facts}, 2), 1);
    QList<QWidget*> parts{who};
    const QStringList allergies = patient_.allergies();
    if (!allergies.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (const QString& a : allergies) {
            TagChipOptions o;
            o.dot = PicColors::of(6);
            flow->addWidget(new TagChip(a, o));
        }
        parts << chips;
    }
    // The wording and the danger flag both come from visit_rules, which is also told whether the
    // visit is stored and whether this user may treat. An empty text means there is no line to
    // add.
    const auto status = visit_rules::statusLine(visit_, stored_, AppSession::med().canTreat);
    if (!status.text.isEmpty()) {
        // Copied out so that the style function holds its own bool: `status` is gone once head()
        // returns, while the label keeps the function.
        const bool danger = status.danger;
        auto* line =
            new KitText(status.text, [danger] { return T::reg(12.5, danger ? C::danger() : C::muted()); });
        line->setObjectName(QStringLiteral("visitStatus"));
        parts << line;
    }
    if (visit_rules::offersSendDept(AppSession::med(), patient_.Id)) {
        auto* send = new Btn(L::t(QStringLiteral("tk.send")), BtnKind::ghost);
        send->setObjectName(QStringLiteral("visitSendDept"));
        // The button's callback holds a QPointer, which turns null when the page is destroyed, and
        // tests it before use. The other callbacks of the page follow the same pattern.
        QPointer<VisitPage> self(this);
        send->setOnPressed([self] {
            if (self) Uncaught::spawn(self->sendToDept());
        });
        parts << send;
    }
    return new CoatCard(visitSpaced(parts, 10));
}

// Runs the department sheet for this patient from the button in head().
QCoro::Task<> VisitPage::sendToDept() {
    // The tickets and their messages are the sheet's own; the visit itself is unchanged.
    QCoro::Task<std::optional<QList<MedAppt>>> sending = send_dept::sendToDepts(this, patient_);
    // The list that comes back is dropped. No member is read after the wait, so unlike other
    // coroutines of the page this one needs no QPointer check when it resumes.
    co_await sending;
}

// Lays out the whole page: the head and the folding cards go in one scrolling column, in the order
// they are added here. Without medical access the column holds only the head, a lock line and the
// charges. Bodies, summaries and counts are handed over as functions that read the page's state
// when called, so they give the values of that moment and not those of the build.
QWidget* VisitPage::cards() {
    QVBoxLayout* col = nullptr;
    // scrollColumn() fills `col` through the pointer, so nothing can be added before this call.
    auto* scroll = page_parts::scrollColumn(&col, 12);
    scroll_ = scroll;
    col->addWidget(head());
    const auto card = [&](FoldCardArgs args) { col->addWidget(new FoldCard(fold_, std::move(args))); };
    // Turns text that is empty or only spaces into "no summary". Other text is passed on
    // untrimmed: " a " keeps its spaces, "   " becomes nullopt.
    const auto noBlank = [](const QString& s) {
        return s.trimmed().isEmpty() ? std::nullopt : std::optional(s);
    };
    if (!medical()) {
        auto* lock = new IconLine(kVisitLockGlyph, L::t(QStringLiteral("med.personalOnly")), C::muted, 13);
        lock->setObjectName(QStringLiteral("visitPersonalOnly"));
        col->addWidget(lock);
    } else {
        // The summary joins date, time and template name. An invalid QDate or QTime formats as an
        // empty string, so a visit without one needs no special case here.
        card({QStringLiteral("when"), L::t(QStringLiteral("med.vWhen")), [this] { return whenBody(); }, false,
              [this, noBlank] {
                  return noBlank(format::joinDot({form_.date.toString(QStringLiteral("yyyy-MM-dd")),
                                                  form_.time.toString(QStringLiteral("HH:mm")),
                                                  templateName(tplIndex_)}));
              }});
        card({QStringLiteral("vitals"), L::t(QStringLiteral("med.vitals")), [this] { return vitalsBody(); },
              true, [this, noBlank] { return noBlank(form_.vitalsLine()); }});
        card({QStringLiteral("clinical"), L::t(QStringLiteral("med.vClinical")),
              [this] { return clinicalBody(); }, true,
              [this, noBlank] { return noBlank(format::firstLine(form_.complaint)); }});
        card({QStringLiteral("specialty"), L::t(QStringLiteral("med.vSpecialty")),
              [this] { return templateBody(); }, true,
              [this, noBlank] { return noBlank(templateName(tplIndex_)); }});
        // The diagnoses are read from visit_ itself, while the cards around this one read form_. A
        // change to them has to reach visit_.Dx before this summary and count can follow it.
        card({QStringLiteral("dx"),
              L::t(QStringLiteral("med.dx")),
              [this] { return dxBody(); },
              true,
              [this, noBlank] { return noBlank(visit_rules::dxSummary(visit_.Dx)); },
              {},
              [this] { return std::optional(visitCount(visit_.Dx.size())); }});
        card({QStringLiteral("rx"),
              L::t(QStringLiteral("med.rx")),
              [this] { return rxBody(); },
              true,
              [this, noBlank] {
                  // Only the first three drugs are named, and mid() copes with a shorter list.
                  // With five lines the summary has three names while the count still says 5.
                  QStringList drugs;
                  for (const MedRxLine& l : form_.rxRows.mid(0, 3)) drugs << l.Drug;
                  return noBlank(format::joinDot(drugs));
              },
              {},
              [this] { return std::optional(visitCount(form_.rxRows.size())); }});
        card({QStringLiteral("devices"),
              L::t(QStringLiteral("dev.visitTitle")),
              [this] { return devicesBody(); },
              !form_.deviceRows.isEmpty(),
              [this, noBlank]() -> std::optional<QString> {
                  // With no device rows there are two cases: if the session knows no devices at
                  // all the summary says so, otherwise it stays out.
                  if (form_.deviceRows.isEmpty())
                      return AppSession::med().devices.isEmpty()
                                 ? std::optional(L::t(QStringLiteral("dev.noneYetShort")))
                                 : std::nullopt;
                  QStringList names;
                  for (const MedDeviceUse& u : form_.deviceRows) names << u.Name;
                  return noBlank(format::joinDot(names));
              },
              {},
              [this] { return std::optional(visitCount(form_.deviceRows.size())); }});
    }
    // Stands outside the medical() branch, so the charges are offered to every user who sees the
    // page. The bill's state is read from visit_, the rows and their total from form_.
    card({QStringLiteral("charges"), L::t(QStringLiteral("med.chTitle")), [this] { return chargesBody(); },
          !medical(), [this, noBlank] { return noBlank(visit_bill_rules::stateLine(visit_)); },
          [this]() -> std::optional<QString> {
              // No rows means no figure at all, which keeps an uncharged visit apart from one
              // whose rows add up to 0.
              if (form_.chargeRows.isEmpty()) return std::nullopt;
              return format::n0(visit_charges::total(form_.chargeRows));
          },
          [this] { return std::optional(visitCount(form_.chargeRows.size())); }});
    // The card exists only when there is an attachments controller.
    if (medical() && att_)
        card({QStringLiteral("attachments"),
              L::t(QStringLiteral("med.attVisit")),
              [this] { return new AttachmentsView(att_, !viewOnly_); },
              false,
              {},
              {},
              [this]() -> std::optional<QString> {
                  // The count is itself optional: while the controller has none to give, nothing
                  // is passed on, and a real 0 still shows as "0".
                  const auto n = att_ ? att_->count() : std::nullopt;
                  return n ? std::optional(visitCount(*n)) : std::nullopt;
              }});
    if (medical())
        card({QStringLiteral("plan"), L::t(QStringLiteral("med.planF")), [this] { return planBody(); }, true,
              [this, noBlank] {
                  // The date counts only while the follow-up is switched on. followDate keeps its
                  // value when it is off, so the switch has to be tested here.
                  const QString follow = form_.followOn
                                             ? L::t(QStringLiteral("med.followUp")) + QLatin1Char(' ') +
                                                   form_.followDate.toString(QStringLiteral("yyyy-MM-dd"))
                                             : QString();
                  return noBlank(format::joinDot({follow, format::firstLine(form_.plan)}));
              }});
    // The stretch takes up spare height, so that a few folded cards stay at the top instead of
    // spreading out.
    col->addStretch(1);
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The strip sits above the scroll area, not in it, so the allergies stay in view however far
    // the cards are scrolled.
    if (medical()) box->addWidget(new AllergyStrip(patient_.allergies()));
    box->addWidget(besideHistory(scroll), 1);
    return page;
}

// Date, time and template of the visit. Each callback stores the new value in form_ first and asks
// for the redraw last, because the rebuilt card and its summary are drawn from form_.
QWidget* VisitPage::whenBody() {
    QPointer<VisitPage> self(this);
    auto* date = new DateBox(
        form_.date,
        [self](QDate d) {
            if (!self) return;
            self->form_.date = d;
            self->markEdited();
            self->redrawSoon();
        },
        !viewOnly_);
    date->setObjectName(QStringLiteral("visitDate"));
    auto* time = new TimeBox(
        form_.time,
        [self](QTime t) {
            if (!self) return;
            self->form_.time = t;
            self->markEdited();
            self->redrawSoon();
        },
        !viewOnly_);
    time->setObjectName(QStringLiteral("visitTime"));
    auto* when = new QWidget;
    when->setObjectName(QStringLiteral("visitWhenBoxes"));
    // The casts give both arms of the choice one type: the two layout classes do not convert to
    // each other, only to their base.
    QBoxLayout* row = look::isNarrow(this) ? static_cast<QBoxLayout*>(new QVBoxLayout(when))
                                           : static_cast<QBoxLayout*>(new QHBoxLayout(when));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(date, 1);
    row->addWidget(time, 1);
    QStringList names;
    // The names are listed in the order of MedTemplates::all(), so the picker's index is the
    // template index and needs no mapping.
    for (int i = 0; i < MedTemplates::all().size(); ++i) names << templateName(i);
    auto* picker = new Picker(
        names, tplIndex_,
        [self](int i) {
            // Picking the template already in use is ignored, so setTemplate() runs only for a
            // real change.
            if (self && i != self->tplIndex_) self->setTemplate(i);
        },
        !viewOnly_);
    picker->setObjectName(QStringLiteral("visitTemplate"));
    return visitSpaced({when, new Labeled(L::t(QStringLiteral("med.vTemplate")), picker)}, 8);
}

// Makes one number field tied to a string of the form. `text` is kept by the handler long after
// this call, so it must point into the page itself, as &form_.pulse does; a local string would be
// gone by the first keystroke. With followsBmi the field also refreshes the index label.
Field* VisitPage::vitalField(const QString& key, QString* text, bool followsBmi) {
    FieldOptions o;
    o.keyboard = KeyboardKind::decimal;
    o.ltr = true;
    o.centered = true;
    o.readOnly = viewOnly_;
    auto* f = new Field(*text, o);
    f->setObjectName(key);
    QPointer<VisitPage> self(this);
    connect(f, &Field::changed, this, [self, text, followsBmi](const QString& typed) {
        // This check also guards `text`: the string lives inside the page, so it may be written
        // only while the page exists.
        if (!self) return;
        *text = typed;
        self->markEdited();
        // Only the index follows the weight and height: the field keeps its focus and cursor.
        if (followsBmi && self->bmi_) self->bmi_->setText(self->form_.bmiText());
    });
    return f;
}

// Builds the grid of vital signs, each with the figure of the previous visit beneath it where
// there is one. Without prevVisit_ the same cells appear with no hints.
QWidget* VisitPage::vitalsBody() {
    const std::optional<MedVisit>& prev = prevVisit_;
    const auto hint = [](const QString& key, const std::optional<QString>& value) -> QWidget* {
        // A null result means "no hint", and cell() then leaves the line out.
        if (!value) return nullptr;
        auto* h =
            new KitText(L::f(QStringLiteral("fee.prev"), {*value}), [] { return T::reg(11.5, C::muted()); });
        h->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        h->setObjectName(QStringLiteral("prev-") + key);
        return h;
    };
    const auto cell = [&](const QString& label, QWidget* input, QWidget* prevHint) {
        QList<QWidget*> items{input};
        if (prevHint) items << prevHint;
        return new Labeled(label, visitSpaced(items, 2));
    };
    // Zero and negative figures count as not measured. QString::number() does not round, so the
    // height, which is a double, also passes through unharmed: 172.0 gives "172" and 172.5 gives
    // "172.5".
    const auto whole = [&](const auto& v) -> std::optional<QString> {
        if (!prev || !v || *v <= 0) return std::nullopt;
        return QString::number(*v);
    };
    const auto oneDecimal = [&](const auto& v) -> std::optional<QString> {
        if (!prev || !v || *v <= 0) return std::nullopt;
        return format::fmtNum(*v, 1);
    };
    std::optional<QString> bpPrev;
    // The systolic value decides whether there is a hint; the diastolic one is passed on as it is,
    // even when missing.
    if (prev && prev->BpSys && *prev->BpSys > 0) bpPrev = figure_text::pressure(prev->BpSys, prev->BpDia);
    QWidget* bp = pressure_pair::row(vitalField(QStringLiteral("vitalBpSys"), &form_.bpSys),
                                     vitalField(QStringLiteral("vitalBpDia"), &form_.bpDia), 15);
    auto* bmi = new KitText(form_.bmiText(), [] { return T::semi(16); });
    bmi->setAlignment(Qt::AlignCenter);
    bmi->setObjectName(QStringLiteral("vitalBmi"));
    // Kept for the handler in vitalField(), which rewrites this label as weight or height is
    // typed. Each build makes a new label, so the pointer has to be set again every time.
    bmi_ = bmi;
    // Typed empty values for the `?:` expressions below, so that prev is dereferenced only when it
    // holds a visit and the helpers still receive an optional they can test.
    const std::optional<long long> noWhole;
    const std::optional<double> noDecimal;
    const QList<QWidget*> cells{
        cell(L::t(QStringLiteral("med.bp")), bp, hint(QStringLiteral("bp"), bpPrev)),
        cell(L::t(QStringLiteral("med.pulse")), vitalField(QStringLiteral("vitalPulse"), &form_.pulse),
             hint(QStringLiteral("pulse"), whole(prev ? prev->Pulse : noWhole))),
        cell(L::t(QStringLiteral("med.temp")), vitalField(QStringLiteral("vitalTemp"), &form_.temp),
             hint(QStringLiteral("temp"), oneDecimal(prev ? prev->TempC : noDecimal))),
        cell(QStringLiteral("SpO₂ %"), vitalField(QStringLiteral("vitalSpo2"), &form_.spo2),
             hint(QStringLiteral("spo2"), whole(prev ? prev->SpO2 : noWhole))),
        cell(L::t(QStringLiteral("med.weight")),
             vitalField(QStringLiteral("vitalWeight"), &form_.weight, true),
             hint(QStringLiteral("weight"), oneDecimal(prev ? prev->WeightKg : noDecimal))),
        cell(L::t(QStringLiteral("med.height")),
             vitalField(QStringLiteral("vitalHeight"), &form_.height, true),
             hint(QStringLiteral("height"), whole(prev ? prev->HeightCm : noDecimal))),
        cell(L::t(QStringLiteral("med.bmi")), bmi, nullptr),
    };
    // The seven cells take two rows at four across and four rows at two across.
    auto* grid = new EqualGrid(look::isNarrow(this) ? 2 : 4, cells, 8);
    grid->setObjectName(QStringLiteral("visitVitals"));
    return grid;
}

// The multi-line counterpart of vitalField(), with the same demand that `text` points into the
// page. Typing asks for no redraw, which would replace the box under the cursor.
QWidget* VisitPage::area(const QString& key, QString* text) {
    auto* a = new Area(*text, viewOnly_);
    a->setObjectName(key);
    QPointer<VisitPage> self(this);
    connect(a, &Field::changed, this, [self, text](const QString& typed) {
        if (!self) return;
        *text = typed;
        self->markEdited();
    });
    return a;
}

QWidget* VisitPage::clinicalBody() {
    return visitSpaced(
        {new Labeled(L::t(QStringLiteral("med.complaint")),
                     area(QStringLiteral("complaint"), &form_.complaint)),
         new Labeled(L::t(QStringLiteral("med.historyF")), area(QStringLiteral("history"), &form_.history)),
         new Labeled(L::t(QStringLiteral("med.exam")), area(QStringLiteral("exam"), &form_.exam))},
        8);
}

QWidget* VisitPage::chargesBody() {
    return new VisitChargesCard(this);
}

// The plan, the notes and the optional follow-up date.
QWidget* VisitPage::planBody() {
    QPointer<VisitPage> self(this);
    OptionalDateArgs args;
    args.on = form_.followOn;
    args.date = form_.followDate;
    args.enabled = !viewOnly_;
    args.first = Clock::now().date();
    args.onToggle = [self](bool on) {
        if (!self) return;
        // Only the switch changes. followDate is left alone, so switching off and on again brings
        // back the same date.
        self->form_.followOn = on;
        self->markEdited();
        self->redrawSoon();
    };
    args.onPicked = [self](QDate d) {
        if (!self) return;
        self->form_.followDate = d;
        self->markEdited();
        self->redrawSoon();
    };
    auto* follow = new OptionalDate(args);
    follow->setObjectName(QStringLiteral("followUp"));
    return visitSpaced(
        {area(QStringLiteral("plan"), &form_.plan),
         new Labeled(L::t(QStringLiteral("med.notes")), area(QStringLiteral("notes"), &form_.notes)),
         new Labeled(L::t(QStringLiteral("med.followUp")), follow)},
        8);
}

// Shown in place of the cards when loading failed. loadError_ must hold a message, since it is
// dereferenced without a test.
QWidget* VisitPage::failedBody() {
    auto* message = page_parts::ink(L::t(QStringLiteral("error")) + QStringLiteral(": ") + *loadError_, 14);
    message->setObjectName(QStringLiteral("visitLoadError"));
    auto* back = new Btn(L::t(QStringLiteral("back")), BtnKind::ghost);
    back->setObjectName(QStringLiteral("visitBack"));
    QPointer<VisitPage> self(this);
    back->setOnPressed([self] {
        if (self) self->leave();
    });
    auto* retry = new Btn(L::t(QStringLiteral("err.retry")), BtnKind::primary);
    retry->setObjectName(QStringLiteral("visitRetry"));
    retry->setOnPressed([self] {
        if (!self) return;
        // Both flags change before the redraw and before load() starts, so the page is already in
        // its loading state when either looks at it. loading_ also makes onNewerCopy() ignore
        // copies that arrive during the retry.
        self->loading_ = true;
        self->loadError_.reset();
        self->redrawSoon();
        Uncaught::spawn(self->load());
    });
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(back);
    row->addWidget(retry);
    row->addStretch(1);
    auto* w = visitSpaced({message, buttons}, 12);
    w->setContentsMargins(16, 16, 16, 16);
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->addWidget(w);
    box->addStretch(1);
    return page;
}
