// PatientDashPage: the header band (avatar, name, subtitle, chips), today's card and the banners.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/on_deep.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/insured_label.h"
#include "ui/pages/patient_dash/dash_rules.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/hint_text.h"

namespace {

constexpr int kHeroBloodGlyph = 59798;   // "opacity", a drop
constexpr int kHeroPhoneGlyph = 57549;   // "phone"
constexpr int kHeroChatGlyph = 57527;    // "chat"
constexpr int kHeroInsGlyph = 58688;     // "verified_user"
constexpr int kHeroLinkedGlyph = 57689;  // "link"
constexpr int kHeroWarnGlyph = 57346;    // "warning"
constexpr int kHeroClockGlyph = 59573;   // "schedule"
constexpr int kHeroDoctorGlyph = 59517;  // "person", with the doctor
constexpr int kHeroSendGlyph = 61828;    // departments

// The texts of a chip on the band: the band's translucent fill, tappable only with `onTap`.
Pill* heroChip(int icon, const QString& text, const QString& key, std::function<void()> onTap = {}) {
    auto* chip = new Pill(
        text, [] { return C::onBandChip(); }, [] { return C::bandChip(); }, icon, std::move(onTap));
    chip->setObjectName(key);
    return chip;
}

}  // namespace

// Builds the band afresh for each redraw. The widget is returned without a parent, and page() puts
// it in a layout, which takes ownership. s refers to the page's own summary_, which reload() can
// replace later, so handlers made here copy the values they need instead of keeping the reference.
QWidget* PatientDashPage::hero(const PatientSummary& s, bool narrow) {
    const MedPatient& p = s.patient;
    const MedEssentials& med = AppSession::med();
    // Handlers below can fire after the page is gone. QPointer turns null when the page is
    // destroyed, so each handler tests self before it calls a member.
    QPointer<PatientDashPage> self(this);

    auto* avatar = new InitialsAvatar(p.Name, p.Id, narrow ? 64 : 92, true);
    avatar->setObjectName(QStringLiteral("pt-") + p.Id);

    auto* nameRow = new QWidget;
    auto* nameBox = new QHBoxLayout(nameRow);
    nameBox->setContentsMargins(0, 0, 0, 0);
    nameBox->setSpacing(6);
    auto* name = new KitText(p.Name, [narrow] { return T::bold(narrow ? 22 : 30, C::onDeep()); });
    name->setObjectName(QStringLiteral("dashName"));
    nameBox->addWidget(name, 0);
    // State 1 adds the link glyph beside the name. State 2 is answered elsewhere, by the banner
    // that page() places under the band, and other values show nothing.
    if (p.RegistryState == 1) {
        auto* linked = new GlyphBox(kHeroLinkedGlyph, narrow ? 18 : 22, [] { return C::onDeep(); });
        linked->setObjectName(QStringLiteral("dashRegLinked"));
        // The glyph carries no words, so the same text goes to the tooltip and to screen readers.
        linked->setToolTip(L::t(QStringLiteral("med.regLinked")));
        linked->setAccessibleName(L::t(QStringLiteral("med.regLinked")));
        nameBox->addWidget(linked, 0, Qt::AlignVCenter);
    }
    nameBox->addStretch(1);

    // A Gender other than 1 or 2 leaves this empty, just as a missing birth date leaves the age
    // empty, so joinDot is handed three parts in every case.
    QString gender;
    if (p.Gender == 1) gender = L::t(QStringLiteral("med.male"));
    if (p.Gender == 2) gender = L::t(QStringLiteral("med.female"));
    // File numbers count from 1: a FileNo of 1 is printed as a number, while 0 or less gives the
    // "not uploaded" text.
    const QString fileNo = p.FileNo >= 1 ? L::f(QStringLiteral("dash.fileNo"), {p.FileNo})
                                         : L::t(QStringLiteral("med.notUploaded"));
    auto* subtitle = new KitText(
        format::joinDot({p.BirthDate ? MedText::age(p.BirthDate->date()) : QString(), gender, fileNo}),
        [] { return T::reg(13.5, C::onDeepMuted()); });
    subtitle->setObjectName(QStringLiteral("dashSubtitle"));

    // The chips, wrapped.
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The blood type needs both the medical right and a filled value. Narrow pages show the bare
    // type, wide ones put the label and a space before it.
    if (medical() && !p.BloodType.isEmpty()) {
        const QString blood = format::ltrRun(p.BloodType);
        flow->addWidget(heroChip(kHeroBloodGlyph,
                                 narrow ? blood : L::t(QStringLiteral("med.blood")) + u' ' + blood,
                                 QStringLiteral("dashBlood")));
    }
    // Decided once for both layouts: it gates the two wide chips here and the round button in the
    // narrow branch, so a patient without a usable number gets no WhatsApp control in either.
    const bool phone = dash_rules::hasDigit(p.Phone);
    // Shared by the wide chip and the narrow button. The captured phone is a copy of the number
    // text, not the bool of the same name above, so it stays valid after this function returns.
    const auto chat = [self, phone = p.Phone] {
        if (self) Uncaught::spawn(self->whatsApp(phone));
    };
    if (!narrow && phone) {
        flow->addWidget(heroChip(kHeroPhoneGlyph, format::ltrRun(p.Phone), QStringLiteral("dashPhone")));
        flow->addWidget(
            heroChip(kHeroChatGlyph, QStringLiteral("WhatsApp"), QStringLiteral("dashWhatsApp"), chat));
    }
    // No label means no chip. With a label, onTap stays empty unless the user may edit cards and
    // is not staff, and heroChip then makes a chip that only displays.
    if (const std::optional<QString> insured = insuredLabel(p.Covers)) {
        std::function<void()> onTap;
        if (med.canCards() && !med.isStaff())
            onTap = [self] {
                if (self) self->edit(QStringLiteral("insurance"));
            };
        flow->addWidget(heroChip(kHeroInsGlyph, *insured, QStringLiteral("insuredChip"), onTap));
    }

    auto* content = new OnDeep;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // Can be null when there is nothing to show for today, so both branches test it before adding.
    // Narrow pages put the card below the chips, wide ones at the right end of the row.
    QWidget* today = todayCard(s, narrow);
    if (narrow) {
        auto* top = new QHBoxLayout;
        top->setSpacing(12);
        top->addWidget(avatar, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(nameRow);
        texts->addWidget(subtitle);
        top->addLayout(texts, 1);
        col->addLayout(top);
        auto* chipRow = new QHBoxLayout;
        chipRow->setSpacing(8);
        // The chips take all the spare width, which keeps the round button at the end of the row.
        // It is aligned to the top, so it stays level with the first line when the chips wrap.
        chipRow->addWidget(chips, 1);
        if (phone) {
            auto* round = new RoundBtn(kHeroChatGlyph, chat, 40, 20);
            round->setObjectName(QStringLiteral("dashWhatsAppBtn"));
            round->setTip(QStringLiteral("WhatsApp"));
            chipRow->addWidget(round, 0, Qt::AlignTop);
        }
        col->addLayout(chipRow);
        if (today) col->addWidget(today);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(18);
        row->addWidget(avatar, 0, Qt::AlignBottom);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(nameRow);
        texts->addWidget(subtitle);
        texts->addSpacing(4);
        texts->addWidget(chips);
        row->addLayout(texts, 1);
        if (today) {
            // A fixed width leaves the remaining room to the name and chips, whose layout has the
            // stretch of 1.
            today->setFixedWidth(400);
            row->addWidget(today, 0, Qt::AlignBottom);
        }
        col->addLayout(row);
    }
    // The same 12 or 24 that page() uses as side margin for the body, so the band's content lines
    // up with the cards under it.
    const int side = narrow ? 12 : 24;
    auto* band =
        new DeepBand(content, QMargins(side, 14, side, 20), narrow ? 160 : 220, narrow ? -20 : 360, -40);
    band->setObjectName(QStringLiteral("dashHero"));
    return band;
}

// Returns null when the rules want no card, and the caller must check. The appointment comes from
// todayAppt(), which reads summary_, while the patient comes from s. They agree because redraw()
// passes *summary_ down as s.
QWidget* PatientDashPage::todayCard(const PatientSummary& s, bool narrow) {
    const MedEssentials& med = AppSession::med();
    const std::optional<MedAppt> appt = todayAppt();
    // The rule gets the optional itself, so a card can also be shown on a day without an
    // appointment. Everything below therefore tests appt before using it.
    if (!dash_rules::showsTodayCard(appt, med)) return nullptr;
    QPointer<PatientDashPage> self(this);

    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* heading = new KitText(L::t(QStringLiteral("fu.today")), [] { return T::semi(12.5, C::muted()); });
    col->addWidget(heading);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    QString main = L::t(QStringLiteral("dash.noToday"));
    // With an appointment the line becomes its start time and its kind. The kind's text key is put
    // together at run time from "med.apK." and Kind, so a new Kind needs its own text, and a
    // search for the full key will not lead here.
    if (appt)
        main = format::joinDot({format::hm(appt->StartAt), L::t(QStringLiteral("med.apK.") + appt->Kind)});
    auto* text = new KitText(main, [] { return T::semi(15, C::ink()); });
    text->setObjectName(QStringLiteral("dashTodayLine"));
    // The line stays on one row because the state pill shares it.
    text->setWrap(false);
    line->addWidget(text, 1);
    if (appt) {
        QString state = appt_rights::statusText(*appt, med);
        // The general status text is set first and replaced only for Status 1 with a queue number.
        // Status 1 with an empty queue text keeps the general wording.
        if (appt->Status == 1 && !appt->queueText().isEmpty())
            state = L::f(QStringLiteral("dash.inQueueNo"), {appt->queueText()});
        // Status 2 gets category 0 and the person glyph. Every other status gets category 2 and
        // the clock.
        auto* pill = dash::catPill(state, appt->Status == 2 ? 0 : 2,
                                   appt->Status == 2 ? kHeroDoctorGlyph : kHeroClockGlyph,
                                   QStringLiteral("dashTodayState"));
        line->addWidget(pill, 0, Qt::AlignVCenter);
    }
    col->addLayout(line);

    // Which buttons appear is decided in dash_rules from the appointment, the session's rights and
    // the user name. This function only turns the three flags into widgets.
    const dash_rules::TodayButtons shown = dash_rules::todayButtons(appt, med, AppSession::userName());
    QList<Btn*> buttons;
    if (shown.newVisit) {
        auto* b = new Btn(L::t(QStringLiteral("med.vNew")), BtnKind::primary);
        b->setObjectName(QStringLiteral("dashNewVisit"));
        b->setOnPressed([self] {
            if (self) Uncaught::spawn(self->newVisit());
        });
        // A new visit takes precedence: if both flags are set, the arrival button is left out.
        // There is thus at most one primary button, and at most two buttons with the send one.
        buttons << b;
    } else if (shown.arrived) {
        auto* b = new Btn(L::t(QStringLiteral("dash.arrived")), BtnKind::primary);
        b->setObjectName(QStringLiteral("dashArrived"));
        // The appointment is copied into the handler because the local optional ends with this
        // call. Reading *appt relies on the rules setting arrived only when there is an
        // appointment.
        b->setOnPressed([self, a = *appt] {
            if (self) Uncaught::spawn(self->arrived(a));
        });
        buttons << b;
    }
    if (shown.send) {
        auto* b = new Btn(L::t(QStringLiteral("tk.send")), BtnKind::ghost);
        b->setObjectName(QStringLiteral("dashSendDept"));
        b->setIcon(kHeroSendGlyph);
        // A copy of the patient, since s points into summary_, which a later reload() replaces.
        b->setOnPressed([self, p = s.patient] {
            if (self) Uncaught::spawn(self->send(p));
        });
        buttons << b;
    }
    // Without buttons no row is added, so the card ends at the line of text. Equal stretch gives a
    // single button the full width and two buttons half each, less the spacing of 8.
    if (!buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (Btn* b : buttons) {
            b->setHeight(44);
            b->setFullWidth(true);
            row->addWidget(b, 1);
        }
        col->addLayout(row);
    }
    CoatCardOptions o;
    o.padding = narrow ? QMargins(12, 10, 12, 12) : QMargins(14, 12, 14, 14);
    o.radius = 16;
    auto* card = new CoatCard(inner, o);
    card->setObjectName(QStringLiteral("dashToday"));
    return card;
}

// Makes the strip without any test of its own. page() calls it only when the user may see
// allergies and the patient has some.
QWidget* PatientDashPage::allergyBand(const MedPatient& p) {
    auto* band = new AllergyStrip(p.allergies());
    band->setObjectName(QStringLiteral("dashAllergies"));
    return band;
}

// The banner for RegistryState 2. The whole card is the tap target and opens the editor at "ids",
// while the chevron is only a sign of that and has no handler.
QWidget* PatientDashPage::registryDiffers() {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new GlyphBox(kHeroWarnGlyph, 20, [] { return C::amber(); }), 0, Qt::AlignTop);
    // HintText is given the text key itself, whereas the KitText labels in this class are given
    // text already looked up with L::t.
    row->addWidget(new HintText(QStringLiteral("med.regConflict"), [] { return T::reg(13, C::ink()); }), 1);
    row->addWidget(new GlyphBox(endChevron(), 20, [] { return C::amber(); }), 0, Qt::AlignVCenter);
    QPointer<PatientDashPage> self(this);
    CoatCardOptions o;
    // Fill and border are colour values read now, not functions like the glyph colours above, so
    // they change only when redraw() builds a new banner.
    o.fill = C::amberSoft();
    o.border = C::amber();
    o.radius = 14;
    o.shadow = false;
    o.padding = QMargins(14, 12, 14, 12);
    auto* banner = new CoatCard(inner, o, [self] {
        if (self) self->edit(QStringLiteral("ids"));
    });
    banner->setObjectName(QStringLiteral("dashRegConflict"));
    return banner;
}
