// PatientPage: the column of fold cards, its notices, and the bodies of the personal cards.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/rules/med_regions.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/form_row.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/look.h"
#include "ui/billing/ins_wording.h"
#include "ui/billing/policy_list.h"
#include "ui/fields/optional_date.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/attachments/attachments_view.h"
#include "ui/pages/patient/patient_card_order.h"
#include "ui/pages/patient/patient_device_uses.h"
#include "ui/pages/patient/patient_lists.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/fold_card.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/med_icons.h"

namespace {

constexpr int kPatientInfoGlyph = 59534;  // "info"
constexpr int kPatientLinkGlyph = 59500;  // "check_circle"
constexpr int kPatientWarnGlyph = 57346;  // "warning"
constexpr double kPatientNoticeSize = 12.5;

// What a card looks like before its content is known. The key ties three places together: the
// order given by patient_card_order, the row in the table below and the branch in
// PatientPage::card() that supplies the body.
struct PatientCardLook {
    const char* key;
    const char* title;
    bool open;
    int icon;  // 0: the medical icon named below
    int category;
    const char* medIcon = nullptr;
};

// Title, default state, icon and colour category of every card.
const PatientCardLook* patientCardLook(const QString& key) {
    // Static, so the returned pointer stays valid after the call. A key without a row gives
    // nullptr, and card() then makes no card.
    static const PatientCardLook looks[] = {
        {"ids", "med.ids", true, 60007, 9},
        {"identity", "med.identity", true, 59389, 0},
        {"contact", "med.contact", true, 57520, 1},
        {"insurance", "ins.title", true, 57813, 1},
        {"guardian", "med.guardian", false, 62003, 2},
        {"safety", "med.safety", true, 57813, 0},
        {"visits", "med.visits", true, 59682, 0},
        {"tickets", "tk.list", true, 61828, 0},
        {"lab", "lab.tests", true, 0, 3, "labs"},
        {"devices", "dev.visitTitle", false, 0, 9, "sensors"},
        {"attachments", "med.attTitle", false, 57894, 9},
        {"other", "med.other", false, 59534, 9},
    };
    for (const PatientCardLook& l : looks)
        if (key == QLatin1String(l.key)) return &l;
    return nullptr;
}

// The layout gives each widget to `box` as its parent, so deleting the returned box deletes them
// all.
QWidget* patientColumnOf(QList<QWidget*> parts, int spacing) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    for (QWidget* w : parts) col->addWidget(w);
    return box;
}

}  // namespace

// Makes a complete new body from the page's members and points scroll_ and focusCard_ at its
// widgets. Cards made ahead during loading are used first and the rest are made here. The allergy
// strip is placed outside the scroll area, so it stays in view while the cards move.
QWidget* PatientPage::column() {
    const MedEssentials& med = AppSession::med();
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (med.medical() || med.isStaff()) {
        QStringList allergies;
        // Only items of kind 1 feed the strip. It is made for medical and staff users even when
        // the list is empty.
        for (const MedSafetyItem& item : safety_)
            if (item.Kind == 1) allergies << item.Text;
        outer->addWidget(new AllergyStrip(allergies));
    }
    QVBoxLayout* col = nullptr;
    scroll_ = page_parts::scrollColumn(&col, 12);
    scroll_->setObjectName(QStringLiteral("patientScroll"));
    outer->addWidget(scroll_, 1);
    if (QWidget* n = notices()) col->addWidget(n);

    // Cards made at another width would have their rows in the other arrangement.
    const bool earlyFits = earlyNarrow_ == look::isNarrow(this);
    // Set again only if the card named by focus_ is among those shown; otherwise scrollToFocus()
    // has no target and does nothing.
    focusCard_ = nullptr;
    for (const QString& key : patient_card_order::keys(cardFacts())) {
        // take() removes the card from early_, so the column owns it from here and
        // dropEarlyCards() below cannot delete it.
        QWidget* c = earlyFits ? early_.take(key) : nullptr;
        if (!c) c = card(key);
        if (!c) continue;
        if (focus_ && key == *focus_) focusCard_ = c;
        col->addWidget(c);
    }
    // After the loop, what is left was made for another width or is not on the page now, so it is
    // deleted.
    dropEarlyCards();
    // Takes up the spare height, so a few short cards stay at the top instead of being spread out.
    col->addStretch(1);
    // The page's own height bounds the viewport, so a column taller than it surely scrolls.
    if (isVisible()) page_parts::barFromStartWhenTaller(scroll_, width(), height());
    return body;
}

// Gathers what decides which cards are shown. `stored` looks at the record's id alone, unlike
// stored(), which also needs patientId_. The ticket and lab facts come from lists that load()
// fills late, so they can differ between the early cards and the first full column.
PatientCardFacts PatientPage::cardFacts() const {
    const MedEssentials& med = AppSession::med();
    PatientCardFacts facts;
    facts.medical = med.medical();
    facts.staff = med.isStaff();
    facts.stored = !patient_.Id.isEmpty();
    facts.insuranceOn = MedStore::insuranceOn();
    facts.hasRoles = med.hasRoles();
    facts.hasDepts = !med.depts.isEmpty();
    facts.hasTickets = !tickets_.isEmpty();
    facts.hasLabs = !labs_.isEmpty();
    return facts;
}

void PatientPage::makeEarlyCards(const QStringList& keys) {
    // Cards made at another width would have their rows in the other arrangement.
    if (!early_.isEmpty() && earlyNarrow_ != look::isNarrow(this)) dropEarlyCards();
    // One flag describes all the cards in early_, so it is set only when the first is made. load()
    // calls this function twice; if the window changed between narrow and wide in the meantime,
    // the first batch is dropped above and column() makes those cards again.
    if (early_.isEmpty()) earlyNarrow_ = look::isNarrow(this);
    for (const QString& key : patient_card_order::keys(cardFacts())) {
        // Skipping keys already present keeps a second call from replacing a card in the hash and
        // losing the pointer to the first.
        if (!keys.contains(key) || early_.contains(key)) continue;
        if (QWidget* c = card(key)) early_.insert(key, c);
    }
}

void PatientPage::dropEarlyCards() {
    // qDeleteAll leaves the dead pointers in the hash, so the clear must follow or column() would
    // take one of them.
    qDeleteAll(early_);
    early_.clear();
}

// Gives at most one line on the registry and one on access rights. With neither it returns
// nullptr, so the column gets no empty item with its spacing.
QWidget* PatientPage::notices() {
    const MedEssentials& med = AppSession::med();
    QList<QWidget*> lines;
    auto notice = [&lines](const QString& key, int icon, QColor (*color)(), const QString& name) {
        auto* line = new IconLine(icon, L::t(key), color, kPatientNoticeSize);
        line->setObjectName(name);
        lines << line;
    };
    // The order sets the priority: a running link hides the stored state, and the pending text is
    // the last resort for a file that has an id. A new file without an id and with neither state
    // gets no registry line.
    if (linking_)
        notice(QStringLiteral("med.regLinking"), kPatientInfoGlyph, C::muted,
               QStringLiteral("patientRegNote"));
    else if (patient_.RegistryState == 1)
        notice(QStringLiteral("med.regLinked"), kPatientLinkGlyph, C::success,
               QStringLiteral("patientRegNote"));
    else if (patient_.RegistryState == 2)
        notice(QStringLiteral("med.regConflict"), kPatientWarnGlyph, C::amber,
               QStringLiteral("patientRegNote"));
    else if (!patient_.Id.isEmpty())
        notice(QStringLiteral("med.regPending"), kPatientInfoGlyph, C::muted,
               QStringLiteral("patientRegNote"));
    if (!med.medical())
        notice(med.isStaff() ? QStringLiteral("med.staffOnly") : QStringLiteral("med.personalOnly"),
               kPatientInfoGlyph, C::muted, QStringLiteral("patientAccessNote"));
    if (lines.isEmpty()) return nullptr;
    return patientColumnOf(lines, 12);
}

// Makes one fold card for a key. The body, summary and badge are passed as functions that read the
// page's members when the card calls them, so they show the state of that moment. They capture
// `this` unguarded, which means a card must not outlive the page. The returned card has to be
// placed by the caller, in a layout or in early_.
QWidget* PatientPage::card(const QString& key) {
    const PatientCardLook* look = patientCardLook(key);
    if (!look) return nullptr;  // its body comes with a screen that is not built yet
    FoldCardArgs a;
    a.id = key;
    a.title = L::t(QString::fromLatin1(look->title));
    a.defaultOpen = look->open;
    // A named medical icon goes before the number. If the name is not found, the number is used,
    // which is 0 for the "lab" and "devices" rows.
    a.icon =
        look->medIcon ? MedIcons::of(QString::fromLatin1(look->medIcon)).value_or(look->icon) : look->icon;
    a.iconCategory = look->category;
    // Captured by value in the contact summary. That holds because a language change drops the
    // early cards and draws the body anew.
    const bool ar = L::lang() == QLatin1String("ar");
    if (key == QLatin1String("ids")) {
        a.body = [this] { return idsBody(); };
        a.summary = [this]() -> std::optional<QString> {
            QStringList numbers;
            for (const PatientIdRow& r : ids_) numbers << r.number.trimmed();
            return format::joinDot(numbers);
        };
        a.badge = [this]() -> std::optional<QString> {
            // Only rows with a number count, so two rows of which one is blank show 1, and the
            // blank row of a new file shows 0.
            int filled = 0;
            for (const PatientIdRow& r : ids_) filled += r.number.trimmed().isEmpty() ? 0 : 1;
            return QString::number(filled);
        };
    } else if (key == QLatin1String("identity")) {
        a.body = [this] { return identityBody(); };
        a.summary = [this]() -> std::optional<QString> {
            // Gender 0 adds no text, and the age appears only while the birth date is switched on.
            QStringList items{name_.trimmed()};
            if (gender_ == 1) items << L::t(QStringLiteral("med.male"));
            if (gender_ == 2) items << L::t(QStringLiteral("med.female"));
            if (hasBirth_) items << MedText::age(birth_);
            return format::joinDot(items);
        };
    } else if (key == QLatin1String("contact")) {
        a.body = [this] { return contactBody(); };
        a.summary = [this, ar]() -> std::optional<QString> {
            // The region is preferred to the country. find() can give no region for a code, and
            // the country name is used then, as it is when no region is chosen.
            const MedRegion* region = region_ ? MedRegions::find(*region_) : nullptr;
            const QString place = region ? (ar ? region->arName : region->enName)
                                         : patient_lists::countryName(patient_lists::countryAt(countryIx_));
            return format::joinDot({phone_.trimmed(), place, city_.trimmed()});
        };
    } else if (key == QLatin1String("insurance")) {
        a.body = [this] { return insuranceBody(); };
        a.summary = [this]() -> std::optional<QString> {
            if (covers_.isEmpty()) return L::t(QStringLiteral("fold.none"));
            QStringList labels;
            // A cover whose company is not in the list adds an empty label, while the badge still
            // counts it.
            for (const InsCover& c : covers_) {
                const std::optional<InsCompany> company = AppSession::med().company(c.compId);
                labels << (company ? ins_wording::companyLabel(*company) : QString());
            }
            return format::joinDot(labels);
        };
        a.badge = [this]() -> std::optional<QString> { return QString::number(covers_.size()); };
    } else if (key == QLatin1String("guardian")) {
        a.body = [this] { return guardianBody(); };
        a.summary = [this]() -> std::optional<QString> {
            if (!guardianId_) return L::t(QStringLiteral("fold.none"));
            return format::joinDot({guardianName_, relation_.trimmed()});
        };
    } else if (key == QLatin1String("safety")) {
        a.body = [this] { return safetyBody(); };
        a.summary = [this]() -> std::optional<QString> {
            if (safety_.isEmpty()) return L::t(QStringLiteral("fold.none"));
            QStringList first;
            // The folded card names three items at most: with five, the summary lists the first
            // three and the badge says 5.
            for (int i = 0; i < safety_.size() && i < 3; ++i) first << safety_[i].Text;
            return format::joinDot(first);
        };
        a.badge = [this]() -> std::optional<QString> { return QString::number(safety_.size()); };
    } else if (key == QLatin1String("visits")) {
        a.body = [this] { return visitsBody(); };
        a.summary = [this]() -> std::optional<QString> {
            // Empty when there are no visits or all of them have status 2, as takeVisits() skips
            // those.
            if (!lastVisit_) return std::nullopt;
            return format::ymd(*lastVisit_);
        };
        a.badge = [this]() -> std::optional<QString> {
            // A file without an id has no badge, while a stored file without counted visits shows
            // 0.
            if (patient_.Id.isEmpty()) return std::nullopt;
            return QString::number(visitCount_);
        };
    } else if (key == QLatin1String("tickets")) {
        a.body = [this] { return ticketsBody(); };
        a.summary = [this]() -> std::optional<QString> {
            if (tickets_.isEmpty()) return L::t(QStringLiteral("fold.none"));
            QStringList names;
            for (int i = 0; i < tickets_.size() && i < 3; ++i)
                names << AppSession::med().deptName(tickets_[i].DeptId);
            return format::joinDot(names);
        };
        a.badge = [this]() -> std::optional<QString> { return QString::number(tickets_.size()); };
    } else if (key == QLatin1String("devices")) {
        a.body = [this] { return devicesBody(); };
        a.summary = [this]() -> std::optional<QString> {
            // Worked out from visits_ at each call, so it follows a refresh of the lists. The
            // summary shows the first use, with its date only when it has one.
            const QList<PatientDeviceUse> uses = patient_device_uses::of(visits_);
            if (uses.isEmpty()) return std::nullopt;
            QStringList items{uses.first().use.Name};
            if (uses.first().use.At) items << format::ymd(*uses.first().use.At);
            return format::joinDot(items);
        };
        a.badge = [this]() -> std::optional<QString> {
            if (patient_.Id.isEmpty()) return std::nullopt;
            return QString::number(patient_device_uses::of(visits_).size());
        };
    } else if (key == QLatin1String("lab")) {
        a.body = [this] { return labBody(); };
        a.summary = [this]() -> std::optional<QString> {
            // A test counts when its first point has text in f, whatever its other points hold. An
            // empty series does not count. With none counted, the summary is the text for all
            // normal.
            int off = 0;
            for (const LabSeries& s : labs_)
                if (!s.points.isEmpty() && !s.points.first().second.f.isEmpty()) ++off;
            return off > 0 ? L::f(QStringLiteral("lab.offCount"), {off})
                           : L::t(QStringLiteral("lab.allNormal"));
        };
        a.badge = [this]() -> std::optional<QString> { return QString::number(labs_.size()); };
    } else if (key == QLatin1String("attachments")) {
        a.body = [this] { return attachmentsBody(); };
        a.badge = [this]() -> std::optional<QString> {
            // No controller and a controller without a count both give no badge, which keeps "not
            // known" apart from 0.
            const std::optional<int> count = att_ ? att_->count() : std::nullopt;
            if (!count) return std::nullopt;
            return QString::number(*count);
        };
    } else if (key == QLatin1String("other")) {
        a.body = [this] { return otherBody(); };
        a.summary = [this]() -> std::optional<QString> {
            QStringList items;
            if (deceased_) items << L::t(QStringLiteral("med.deceased"));
            // The same condition guards the notes field in otherBody(); without it here, the
            // folded card would show the first line of the notes to users who do not get the
            // field.
            if (AppSession::med().medical()) items << format::firstLine(notes_);
            return format::joinDot(items);
        };
    }
    return new FoldCard(fold_, std::move(a));
}

QWidget* PatientPage::idsBody() {
    // The arrangement of the rows is fixed when the body is made, which is why early cards of
    // another width cannot be used.
    const bool narrow = look::isNarrow(this);
    QList<QWidget*> parts;
    for (int i = 0; i < ids_.size(); ++i) parts << idRow(i, narrow);
    if (AppSession::med().canCards()) {
        auto* buttons = new QWidget;
        auto* flow = new FlowLayout(buttons, 8, 6);
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.addId")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("patientAddId"));
        QPointer<PatientPage> self(this);
        // The page may be gone when a callback runs, hence the guarded pointer. The redraw is
        // queued because it replaces this very button.
        add->setOnPressed([self] {
            if (!self) return;
            // A further document starts with the country now picked in the contact card, not with
            // the clinic's country as the first blank row does.
            self->ids_ << self->newIdRow(patient_lists::countryAt(self->countryIx_));
            self->rebuildLater();
        });
        flow->addWidget(add);
        auto* lookup = new Btn(L::t(QStringLiteral("med.regLookup")), BtnKind::ghost);
        lookup->setObjectName(QStringLiteral("patientRegLookup"));
        auto* byCard = new Btn(L::t(QStringLiteral("med.regByCard")), BtnKind::ghost);
        byCard->setObjectName(QStringLiteral("patientRegByCard"));
        // While a registry link is running, both buttons stay visible but have no action, so a
        // second lookup cannot be started from here.
        if (!linking_) {
            lookup->setOnPressed([self] {
                if (self) Uncaught::spawn(self->registryLookup());
            });
            byCard->setOnPressed([self] {
                if (self) Uncaught::spawn(self->cardLookup());
            });
        }
        flow->addWidget(lookup);
        flow->addWidget(byCard);
        // A card can be issued only for a file that has a file number, is linked to the registry
        // (state 1) and is open to a user with registry rights.
        if (patient_.FileNo > 0 && patient_.RegistryState == 1 && AppSession::med().registryAllowed) {
            auto* issue = new Btn(L::t(QStringLiteral("med.cardIssue")), BtnKind::ghost);
            issue->setObjectName(QStringLiteral("patientCardIssue"));
            issue->setOnPressed([self] {
                if (self) Uncaught::spawn(self->issueCard());
            });
            flow->addWidget(issue);
        }
        parts << buttons;
    }
    return patientColumnOf(parts, 8);
}

QWidget* PatientPage::identityBody() {
    QPointer<PatientPage> self(this);
    QList<QWidget*> rows;
    // The text fields write into the members directly and ask for no redraw, so typing is not
    // interrupted.
    rows << new FormRow(L::t(QStringLiteral("med.name")), field(name_, QStringLiteral("ptName")));
    rows << new FormRow(L::t(QStringLiteral("med.nameEn")), field(nameEn_, QStringLiteral("ptNameEn")));
    rows << new FormRow(L::t(QStringLiteral("med.father")), field(father_, QStringLiteral("ptFather")));
    rows << new FormRow(L::t(QStringLiteral("med.mother")), field(mother_, QStringLiteral("ptMother")));
    auto* gender = new Picker({L::t(QStringLiteral("med.genderNone")), L::t(QStringLiteral("med.male")),
                               L::t(QStringLiteral("med.female"))},
                              gender_, [self](int ix) {
                                  if (!self) return;
                                  // The position is itself the stored value, 0 for none, 1 for
                                  // male and 2 for female, so the order of the picker's texts must
                                  // not change.
                                  self->gender_ = ix;
                                  self->rebuildLater();
                              });
    gender->setObjectName(QStringLiteral("ptGender"));
    rows << new FormRow(L::t(QStringLiteral("med.gender")), gender);
    OptionalDateArgs birth;
    birth.on = hasBirth_;
    birth.date = birth_;
    birth.last = Clock::now().date();
    birth.onToggle = [self](bool on) {
        if (!self) return;
        // birth_ is left alone when the date is switched off, so switching it on again brings the
        // same day back.
        self->hasBirth_ = on;
        self->rebuildLater();
    };
    birth.onPicked = [self](QDate day) {
        // An invalid day is ignored, which keeps birth_ a valid date for the age in the summary.
        if (!self || !day.isValid()) return;
        self->birth_ = day;
        self->rebuildLater();
    };
    auto* birthBox = new OptionalDate(birth);
    birthBox->setObjectName(QStringLiteral("ptBirth"));
    rows << new FormRow(L::t(QStringLiteral("med.birth")), birthBox);
    if (AppSession::med().medical()) {
        // A copy of the shared list: only the label of the blank entry becomes a dash, and the
        // positions still match bloodTypes().
        QStringList bloods = patient_lists::bloodTypes();
        bloods[0] = QStringLiteral("—");
        auto* blood = new Picker(bloods, bloodIx_, [self](int ix) {
            // Needs no redraw, as no card summary shows the blood type.
            if (self) self->bloodIx_ = ix;
        });
        blood->setObjectName(QStringLiteral("ptBlood"));
        rows << new FormRow(L::t(QStringLiteral("med.blood")), blood);
    }
    return patientColumnOf(rows, 8);
}

QWidget* PatientPage::contactBody() {
    QPointer<PatientPage> self(this);
    QList<QWidget*> rows;
    FieldOptions phone;
    phone.keyboard = KeyboardKind::phone;
    phone.ltr = true;
    rows << new FormRow(L::t(QStringLiteral("med.phone")), field(phone_, QStringLiteral("ptPhone"), phone));
    rows << new FormRow(L::t(QStringLiteral("med.phone2")),
                        field(phone2_, QStringLiteral("ptPhone2"), phone));
    QStringList names;
    for (const QString& code : patient_lists::countries()) names << patient_lists::countryName(code);
    auto* country = new Picker(names, countryIx_, [self](int ix) {
        if (!self) return;
        // Set before the redraw, which reads it to decide which regions to offer.
        self->countryIx_ = ix;
        // A region belongs to one country: another country keeps it only when it is its own.
        if (self->region_ && !MedRegions::isValid(patient_lists::countryAt(ix), *self->region_))
            self->region_.reset();
        self->rebuildLater();
    });
    country->setObjectName(QStringLiteral("ptCountry"));
    rows << new FormRow(L::t(QStringLiteral("med.country")), country);
    const QString code = patient_lists::countryAt(countryIx_);
    const QList<MedRegion> regions = MedRegions::of(code);
    // The region row exists only for a country with known regions.
    if (!regions.isEmpty()) {
        const QString ownKey = QStringLiteral("med.region.") + code;
        // The text table returns the key itself when it has no text, so equality means this
        // country has no word of its own and the general label is used.
        const QString label = L::t(ownKey) == ownKey ? L::t(QStringLiteral("med.region")) : L::t(ownKey);
        const bool ar = L::lang() == QLatin1String("ar");
        // The dash takes position 0 and moves each region up by one: regions[2] is picker entry 3,
        // and picking 3 reads regions.value(2). A region_ that is not in the list leaves the dash
        // selected.
        QStringList items{QStringLiteral("—")};
        int selected = 0;
        for (int i = 0; i < regions.size(); ++i) {
            items << (ar ? regions[i].arName : regions[i].enName);
            if (region_ && regions[i].code == *region_) selected = i + 1;
        }
        // The list is captured by value, because the local one is gone by the time the user picks.
        auto* region = new Picker(items, selected, [self, regions](int ix) {
            if (!self) return;
            self->region_ = ix <= 0 ? std::nullopt : std::optional<QString>(regions.value(ix - 1).code);
            self->rebuildLater();
        });
        region->setObjectName(QStringLiteral("ptRegion"));
        rows << new FormRow(label, region);
    }
    rows << new FormRow(L::t(QStringLiteral("med.city")), field(city_, QStringLiteral("ptCity")));
    rows << new FormRow(L::t(QStringLiteral("med.address")), field(address_, QStringLiteral("ptAddress")));
    return patientColumnOf(rows, 8);
}

QWidget* PatientPage::insuranceBody() {
    QPointer<PatientPage> self(this);
    // The list works on covers_ itself through the pointer, so its edits are in the page's state
    // before the callback asks for a redraw. The last argument is whether the user may edit cards.
    return new PolicyList(
        &covers_,
        [self] {
            if (self) self->rebuildLater();
        },
        AppSession::med().canCards());
}

QWidget* PatientPage::attachmentsBody() {
    // Without a controller there is no stored file to attach to, and a hint to save first takes
    // the place of the list.
    if (!att_) return page_parts::muted(L::t(QStringLiteral("med.visitsSaveFirst")), 13);
    // The controller belongs to the page and outlives each redraw; only the view on it is made
    // anew, so a redraw does not read the attachments again.
    return new AttachmentsView(att_, true);
}

QWidget* PatientPage::otherBody() {
    QPointer<PatientPage> self(this);
    QList<QWidget*> rows;
    auto* deceased = new QCheckBox(L::t(QStringLiteral("med.deceased")));
    deceased->setObjectName(QStringLiteral("ptDeceased"));
    // Set before the signal is connected. The other way round, drawing the box for a deceased
    // patient would itself queue a redraw, and each redraw the next.
    deceased->setChecked(deceased_);
    connect(deceased, &QCheckBox::toggled, this, [self](bool on) {
        if (!self) return;
        self->deceased_ = on;
        self->rebuildLater();
    });
    rows << deceased;
    if (AppSession::med().medical()) {
        FieldOptions area;
        // Without a line limit field() makes the multi-line Area instead of a one-line Field.
        area.maxLines.reset();
        rows << new FormRow(L::t(QStringLiteral("med.notes")),
                            field(notes_, QStringLiteral("ptNotes"), area));
    }
    return patientColumnOf(rows, 8);
}
