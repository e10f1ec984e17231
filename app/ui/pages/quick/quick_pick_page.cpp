/*
 * Lets the user find a patient and passes the choice to the flow that opened the page. The
 * constructor builds the search box, the list and, where booking is allowed, the hidden
 * new-patient card, then starts loading recent patients. Each change of the search text runs
 * through _changed, which fills results_ at once or through _searchLater; _redrawList then
 * rebuilds the cards from results_ or recent_. Follow-up marks and usual doctors arrive later and
 * cause further redraws. A tap goes through _pick to _done, which waits for the flow and pops the
 * page only with a valid answer.
 */
#include "ui/pages/quick/quick_pick_page.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/med_text.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"
#include "ui/quick/quick_targets.h"

namespace {

constexpr int kPickMaxW = 720, kPickWideFrom = 760;
constexpr int kPickSearchGlyph = 59574;  // "search"
constexpr int kPickClearGlyph = 57676;   // "close"
constexpr int kPickWarnGlyph = 57346;    // "warning"

int pickArrowGlyph() {
    return L::isRtl() ? 58827 : 58828;
}

}  // namespace

// Builds everything before the first _redrawList, which reads search_, cards_ and newCard_. That
// first draw has no patients yet; _loadRecent fills the list when the store answers.
QuickPickPage::QuickPickPage(QString title, OnPicked onPicked, QWidget* parent)
    : PageFrame(parent), title_(std::move(title)), onPicked_(std::move(onPicked)) {
    setObjectName(QStringLiteral("quickPickPage"));
    setHeader(new ClinicHeader(title_, L::t(QStringLiteral("qk.pickTitle"))));

    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    column->setMaximumWidth(kPickMaxW);
    outer->addWidget(column);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    // The search box: an accent outline around the icon, the field and its clear button.
    auto* searchRow = new QWidget;
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    row->addWidget(new GlyphBox(kPickSearchGlyph, 22, [] { return C::muted(); }));
    FieldOptions o;
    o.hint = L::t(QStringLiteral("med.apWho"));
    o.autofocus = true;
    o.fontSize = 16;
    // The accent outline is the box's: a frame of the field's own inside it would be a second one.
    o.bare = true;
    search_ = new Field(QString(), o);
    search_->setObjectName(QStringLiteral("qkSearch"));
    row->addWidget(search_, 1);
    clear_ = new IconBtn(kPickClearGlyph, [this] { search_->setText(QString()); });
    clear_->setObjectName(QStringLiteral("qkClear"));
    clear_->setTip(L::t(QStringLiteral("cancel")));
    clear_->hide();
    row->addWidget(clear_);
    CoatCardOptions so;
    so.radius = 16;
    so.borderWidth = 2;
    so.border = C::accent();
    so.padding = QMargins(8, 2, 8, 2);
    so.shadow = false;
    auto* searchBox = new CoatCard(searchRow, so);
    searchBox->setFixedHeight(56);
    auto* searchWrap = new QWidget;
    auto* wrapBox = new QVBoxLayout(searchWrap);
    // The page is made before it is shown: the navigator it opens in tells the screen's width.
    const bool wide = nav::appNav() && nav::appNav()->width() >= kPickWideFrom;
    wrapBox->setContentsMargins(12, 12, 12, wide ? 10 : 6);
    wrapBox->addWidget(searchBox);
    box->addWidget(searchWrap);
    connect(search_, &Field::changed, this, [this](const QString& text) { _changed(text); });

    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("qkPickList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* listBox = new QVBoxLayout(list);
    listBox->setContentsMargins(12, 0, 12, 24);
    listBox->setSpacing(10);
    cards_ = new QWidget;
    auto* cardsBox = new QVBoxLayout(cards_);
    cardsBox->setContentsMargins(0, 0, 0, 0);
    cardsBox->setSpacing(10);
    listBox->addWidget(cards_);
    // Without the right to book, newCard_, name_ and the other fields of the card stay null, so
    // the search code tests them before use.
    if (AppSession::med().canBook()) {
        newCard_ = _newCard();
        newCard_->hide();
        listBox->addWidget(newCard_);
    }
    listBox->addStretch();
    area->setWidget(list);
    // The scroll area paints its widget's background by default; the page's colour shows through.
    list->setAutoFillBackground(false);
    box->addWidget(area, 1);
    setBody(page);
    _redrawList();
    Uncaught::spawn(_loadRecent());
}

// Accepts text made up wholly of Western or Arabic-Indic digits, plus signs and blanks. "+12 34"
// matches, while "12a" and "12-34" do not and are treated as a name.
bool QuickPickPage::_isPhoneText(const QString& trimmed) {
    static const QRegularExpression phoneText(QStringLiteral("^[0-9\u0660-\u0669+ ]+$"));
    return !trimmed.isEmpty() && phoneText.match(trimmed).hasMatch();
}

// Draws the recent patients as soon as they are read and adds the slower details afterwards. The
// scope is taken once at the start, so the later reads concern the same clinic even if the session
// changes during a wait.
QCoro::Task<> QuickPickPage::_loadRecent() {
    QPointer<QuickPickPage> self(this);
    const QString scope = AppSession::clinicScope();
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<MedPatient>> reading = MedStore::recentPatients(scope, Clock::now(), kRecentMax);
        QList<MedPatient> recent = co_await reading;
        if (!self) co_return;
        recent_ = std::move(recent);
        _redrawList();
        // warm_ becomes true one turn of the event loop after the recent list was drawn. With the
        // page as context object, the timer does not fire once the page is destroyed.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->warm_ = true;
            self->_redrawList();
        });
        // Runs on its own and is not awaited, so slow answers about doctors do not hold up the
        // follow-ups below.
        Uncaught::spawn(_fillUsual(recent_));
        Crash::run([scope] { return MedStore::warmSearch(scope); }, QStringLiteral("QuickPick.Warm"));
        const MedEssentials& med = AppSession::med();
        // Follow-up marks are read only for medical users who are not staff; for others followDue_
        // stays empty and no card shows that pill.
        if (med.medical() && !med.isStaff()) {
            QCoro::Task<QList<FollowUp>> following = MedStore::followUpsDue(scope);
            const QList<FollowUp> due = co_await following;
            if (!self) co_return;
            if (!due.isEmpty()) {
                for (const FollowUp& f : due) followDue_.insert(f.patientId);
                _redrawList();
            }
        }
    } catch (...) {
        // A failure of the follow-up read also lands here; the recent list drawn before it stays
        // on the page.
        failure = std::current_exception();
    }
    if (failure) Crash::log(failure, QStringLiteral("QuickPick.Recent"));
}

// Looks up the usual doctor of the first kUsualMax patients, so of 30 results the first 10 are
// asked about. The list is taken by value because recent_ and results_ can be replaced while this
// waits.
QCoro::Task<> QuickPickPage::_fillUsual(QList<MedPatient> patients) {
    QPointer<QuickPickPage> self(this);
    // With one doctor or none, the pill would tell nothing.
    if (AppSession::med().doctors.size() <= 1) co_return;
    bool stored = false;
    for (int i = 0; i < std::min<int>(kUsualMax, int(patients.size())); ++i) {
        const QString id = patients[i].Id;
        // An empty answer is stored as well, so a patient without a usual doctor is not asked
        // about again. Skipped patients still count towards the limit.
        if (usual_.contains(id)) continue;
        QCoro::Task<QString> asking = quick_ui::usualDoctor(id);
        const QString usual = co_await asking;
        if (!self) co_return;
        usual_.insert(id, usual);
        stored = true;
    }
    // One redraw after the loop instead of one for each answer, and none when everything was known
    // already.
    if (stored) _redrawList();
}

// Handles each change of the search text: copies it to the new-patient card, then shows recent
// patients, immediate results or a later search.
void QuickPickPage::_changed(const QString& text) {
    // Counted up for empty text too, so a search still running cannot put its results over the
    // recent list.
    const int generation = ++generation_;
    const QString trimmed = text.trimmed();
    clear_->setVisible(!text.isEmpty());
    // Typing "Sara" fills the name field and "0123" the phone field, so the card is ready if
    // nobody is found.
    if (name_) {
        Field* into = _isPhoneText(trimmed) ? phone_ : name_;
        into->setText(trimmed);
    }
    _updateNewCard();
    if (trimmed.isEmpty()) {
        results_.clear();
        _redrawList();
        return;
    }
    const QString scope = AppSession::clinicScope();
    // An empty optional means no immediate answer is available, and the search goes on as a
    // coroutine; an empty list is an answer and is shown.
    if (std::optional<QList<MedPatient>> now = MedStore::searchNow(scope, trimmed, kResultsMax)) {
        _showResults(std::move(*now));
        return;
    }
    Uncaught::spawn(_searchLater(trimmed, generation));
}

QCoro::Task<> QuickPickPage::_searchLater(QString text, int generation) {
    QPointer<QuickPickPage> self(this);
    std::optional<QList<MedPatient>> found;
    try {
        QCoro::Task<QList<MedPatient>> searching =
            MedStore::search(AppSession::clinicScope(), text, kResultsMax);
        found = co_await searching;
    } catch (...) {
        // The list stays as it was; the next keystroke searches again.
    }
    // If "sa" was searched as generation 2 and "sar" has made it 3, the late answer for "sa" is
    // dropped. self must be tested first, because generation_ is a member of the page.
    if (!self || !found || generation != generation_) co_return;
    _showResults(std::move(*found));
}

void QuickPickPage::_showResults(QList<MedPatient> found) {
    results_ = std::move(found);
    _redrawList();
    Uncaught::spawn(_fillUsual(results_));
}

// Rebuilds the cards from the members, so it can be called whenever any of them changes.
void QuickPickPage::_redrawList() {
    auto* box = static_cast<QVBoxLayout*>(cards_->layout());
    // takeAt hands over the layout item, which does not own its widget, so both are deleted.
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The field decides which list is shown, not the results: until a later search answers,
    // results_ still belongs to earlier text.
    const bool searching = !search_->text().trimmed().isEmpty();
    const QList<MedPatient>& shown = searching ? results_ : recent_;
    QString section;
    if (searching)
        section = L::f(QStringLiteral("qk.results"), {int(results_.size())});
    else if (!recent_.isEmpty())
        section = L::t(QStringLiteral("qk.recent"));
    if (!section.isEmpty()) {
        auto* line = new KitText(section, [] { return T::semi(13, C::muted()); });
        line->setObjectName(QStringLiteral("qkSection"));
        box->addWidget(line);
    }
    for (const MedPatient& p : shown) box->addWidget(_card(p));
    // Built hidden before anything shows, so its fields keep their text while the search is empty.
    if (newCard_) newCard_->setVisible(searching);
}

QWidget* QuickPickPage::_card(const MedPatient& patient) {
    const MedEssentials& med = AppSession::med();
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new InitialsAvatar(patient.Name, patient.Id, 48), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* name = new KitText(patient.Name, [] { return T::bold(16, C::ink()); });
    name->setWrap(false);
    col->addWidget(name);
    const QString age = patient.BirthDate ? MedText::age(patient.BirthDate->date()) : QString();
    auto* second =
        new KitText(quick_ui::joinDotPlain({age, patient.Phone}), [] { return T::reg(13, C::muted()); });
    second->setWrap(false);
    col->addWidget(second);
    QList<QWidget*> pills;
    if (followDue_.contains(patient.Id)) pills << dash::highPill(L::t(QStringLiteral("qk.followDue")));
    // Empty both for a patient not asked about yet and for one without a usual doctor. A doctor
    // the clinic's data does not know gets no pill either.
    const QString usual = usual_.value(patient.Id);
    if (!usual.isEmpty())
        if (const std::optional<MedDoctorItem> d = med.doctorOf(usual))
            pills << dash::catPill(d->fullName.isEmpty() ? d->userName : d->fullName, 0, std::nullopt,
                                   QStringLiteral("qkUsual-") + patient.Id);
    // Allergies appear only to medical users and staff.
    if (patient.hasAllergies() && (med.medical() || med.isStaff()))
        pills << dash::critPill(patient.allergies().join(QStringLiteral("، ")), kPickWarnGlyph);
    if (!pills.isEmpty()) {
        auto* holder = new QWidget;
        auto* flow = new FlowLayout(holder, 6, 4);
        for (QWidget* p : pills) flow->addWidget(p);
        col->addWidget(holder);
    }
    row->addLayout(col, 1);
    row->addWidget(new GlyphBox(pickArrowGlyph(), 22, [] { return C::muted(); }));
    CoatCardOptions o;
    o.radius = 18;
    o.padding = QMargins(12, 10, 12, 10);
    o.semanticLabel = patient.Name;
    QPointer<QuickPickPage> self(this);
    // The patient is captured by value, because the list the card was built from can be replaced
    // while the card is still there.
    auto* card = new CoatCard(face, o, [self, patient] {
        if (self) self->_pick(patient);
    });
    card->setObjectName(QStringLiteral("qkPick-") + patient.Id);
    return card;
}

// For an existing patient the name and phone of the pick stay empty; a pick by name has no patient
// and fills those two instead.
void QuickPickPage::_pick(const MedPatient& patient) {
    Uncaught::spawn(_done(QuickPick{patient, QString(), QString()}));
}

// Passes the pick to the flow and waits for its answer. An invalid QVariant means the flow ended
// without a result, and the page stays open with its search.
QCoro::Task<> QuickPickPage::_done(QuickPick pick) {
    QPointer<QuickPickPage> self(this);
    // One pick at a time: a second tap while the flow runs would make a second entry.
    if (picking_) co_return;
    picking_ = true;
    std::exception_ptr failure;
    QVariant answer;
    try {
        QCoro::Task<QVariant> asking = onPicked_(this, std::move(pick));
        answer = co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Reset before the rethrow, so a failed flow does not block the next pick. The exception then
    // goes on to whoever awaits this task.
    picking_ = false;
    if (failure) std::rethrow_exception(failure);
    if (!answer.isValid()) co_return;
    // Pops only when the page is the top one of its navigator, so another page is never closed in
    // its place.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(answer);
}
