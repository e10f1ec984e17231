// MainPage: the card of the patient to see next (or the one already with the doctor) and its action.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"

// Builds the card for the appointment in myNext_ and runs its main action. _nextCard reads the
// page's state, lays out the heading, the person, the tags and the buttons from top to bottom, and
// leaves out tags and buttons that the data or the user's rights don't support. The visit button
// goes through start to _startNext, which runs the visit action, calls SyncService::refreshPending
// and then reloads the page. myNext_ must hold a value on entry, since it is dereferenced
// untested; _quickBuild checks it first. The patient record may be missing, and the name then
// comes from the appointment.
QWidget* MainPage::_nextCard() {
    const MedAppt appt = *myNext_;
    const std::optional<MedPatient>& patient = myNextPatient_;
    const MedEssentials& med = AppSession::med();
    const bool withDoctor = appt.Status == 2;
    const QString name = patient ? patient->Name : appt.PatientName;
    const int wait = main_rules::minutesSince(appt.ArrivedAt, Clock::now());
    // Points into unseen_ and is read only while the card is being built; the tag below copies the
    // one flag it needs. An appointment without a patient id matches nothing.
    const InboxItem* newResult = nullptr;
    for (const InboxItem& item : unseen_)
        if (appt.PatientId && item.result.PatientId == *appt.PatientId) {
            newResult = &item;
            break;
        }

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto* title =
        new KitText(L::t(withDoctor ? QStringLiteral("dash.withDoctor") : QStringLiteral("dash.next")),
                    [] { return T::semi(13, C::muted()); });
    title->setObjectName(QStringLiteral("nextHead"));
    headRow->addWidget(title, 1);
    // A wait under one minute shows the plain waiting text instead of "0 minutes"; from 1 upward
    // the number is shown.
    Pill* state = withDoctor ? dash::catPill(L::t(QStringLiteral("med.apS2")), 0, main_icons::withDoctor)
                             : dash::catPill(wait < 1 ? L::t(QStringLiteral("med.apS1"))
                                                      : L::f(QStringLiteral("dash.waitMin"), {wait}),
                                             2, main_icons::waiting);
    state->setObjectName(QStringLiteral("nextState"));
    headRow->addWidget(state);
    col->addWidget(head);
    col->addSpacing(10);

    auto* who = new QWidget;
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(12);
    whoRow->addWidget(new InitialsAvatar(name, patient ? patient->Id : appt.Id, 52));
    auto* texts = new QWidget;
    auto* textCol = new QVBoxLayout(texts);
    textCol->setContentsMargins(0, 0, 0, 0);
    auto* nameText = new KitText(name, [] { return T::bold(18); });
    nameText->setWrap(false);
    nameText->setObjectName(QStringLiteral("nextName"));
    textCol->addWidget(nameText);
    QStringList parts;
    parts << (patient && patient->BirthDate ? MedText::age(patient->BirthDate->date()) : QString());
    parts << L::t(QStringLiteral("med.apK.") + appt.Kind) << format::hm(appt.StartAt);
    if (appt.ArrivedAt) parts << L::f(QStringLiteral("dash.arrivedAt"), {format::hm(*appt.ArrivedAt)});
    auto* sub = new KitText(format::joinDot(parts), [] { return T::reg(13, C::muted()); });
    sub->setObjectName(QStringLiteral("nextLine"));
    textCol->addWidget(sub);
    whoRow->addWidget(texts, 1);
    col->addWidget(who);

    QList<QWidget*> tags;
    // Tags need the full record, so an appointment whose patient could not be found gets none, not
    // even the one for a new result.
    if (patient) {
        QStringList allergies;
        QStringList chronic;
        for (const MedSafetyItem& s : patient->Safety) {
            if (s.Kind == 1) allergies << s.Text;
            if (s.Kind == 2) chronic << s.Text;
        }
        // Allergies share one pill, however many there are, while chronic entries get a pill each
        // and stop at two. Three allergies and three chronic entries therefore give 1 + 2 = 3
        // pills.
        if (!allergies.isEmpty())
            tags << dash::critPill(allergies.join(QStringLiteral("، ")), main_icons::allergy,
                                   QStringLiteral("tagAllergy"));
        for (const QString& text : chronic.mid(0, 2)) {
            Pill* tag = new Pill(
                text, [] { return C::ink(); }, [] { return Cat::soft(6); });
            tag->setObjectName(QStringLiteral("tagChronic"));
            tags << tag;
        }
        if (newResult) {
            // Copied into the colour function by value, because that function can run after
            // newResult has stopped being valid.
            const bool critical = !newResult->critical().isEmpty();
            Pill* tag = new Pill(
                L::t(QStringLiteral("dash.newResult")),
                [critical] { return critical ? C::critText() : Cat::of(3); }, [] { return Cat::soft(3); },
                main_icons::results);
            tag->setObjectName(QStringLiteral("tagResult"));
            tags << tag;
        }
    }
    // The spacing and the wrapper are added only with at least one tag, so a card without tags
    // keeps no empty gap.
    if (!tags.isEmpty()) {
        col->addSpacing(12);
        auto* wrap = new QWidget;
        auto* flow = new FlowLayout(wrap, 6, 6);
        for (QWidget* t : tags) flow->addWidget(t);
        col->addWidget(wrap);
    }

    const bool canVisit = med.canTreat && patient && main_screens::hasAction(QStringLiteral("startVisit"));
    const bool canFile = patient && main_screens::has(main_screens::patientDash);
    if (canVisit || canFile) {
        col->addSpacing(14);
        auto* buttons = new QWidget;
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (canVisit) {
            auto* visit =
                new Btn(L::t(withDoctor ? QStringLiteral("dash.openVisit") : QStringLiteral("med.vNew")));
            visit->setIcon(main_icons::visit);
            visit->setHeight(46);
            visit->setObjectName(QStringLiteral("nextVisit"));
            visit->setFullWidth(true);
            // The press comes long after this method has returned, and myNextPatient_ may hold
            // someone else by then. The handler keeps its own copies of the appointment and the
            // patient, so it acts on the pair the card showed.
            const MedPatient p = *patient;
            visit->setOnPressed([this, appt, p] {
                start([=, this]() { return _startNext(appt, p); }, QStringLiteral("MainPage.StartNext"));
            });
            // The stretch factors 13 and 10 share the width: of 238 px, 8 go to the spacing and
            // the remaining 230 split into about 130 for the visit and 100 for the file. A button
            // standing alone takes the whole row.
            row->addWidget(visit, 13);
        }
        if (canFile) {
            auto* file = new Btn(L::t(QStringLiteral("dash.openFile")), BtnKind::ghost);
            file->setIcon(main_icons::file);
            file->setHeight(46);
            file->setObjectName(QStringLiteral("nextFile"));
            file->setFullWidth(true);
            file->setOnPressed(opener(main_screens::patientDash, {{QStringLiteral("id"), patient->Id}}));
            row->addWidget(file, 10);
        }
        col->addWidget(buttons);
    }
    auto* card = new CoatCard(
        body,
        CoatCardOptions{QMargins(16, 14, 16, 16), std::nullopt, std::nullopt, 1, 20, QMargins(), true, {}});
    card->setObjectName(QStringLiteral("nextPatient"));
    return card;
}

// Used by this card and by the queue's _qStart. Both records are taken by value because the
// coroutine goes on after its caller has returned. The QPointer tells after each wait whether the
// page still exists, and the owner is read before the first wait so that _left can compare it
// afterwards.
QCoro::Task<> MainPage::_startNext(MedAppt appt, MedPatient patient) {
    QPointer<MainPage> self(this);
    const QString owner = LocalStore::owner();
    // With the doctor: the visit opens as it is; waiting: the patient is called in first.
    QCoro::Task<bool> visiting =
        main_screens::run(QStringLiteral("startVisit"), this,
                          {{QStringLiteral("apptId"), appt.Id},
                           {QStringLiteral("patientId"), patient.Id},
                           {QStringLiteral("visitId"), appt.VisitId.value_or(QString())},
                           {QStringLiteral("callIn"), appt.Status != 2}});
    // The result is not looked at: the refresh and the reload follow whether the action reports
    // true or false.
    co_await visiting;
    // self has to be tested first, since _left is a member and must not be called on a deleted
    // page.
    if (!self || _left(owner)) co_return;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    // The page can also go away during the second wait, so the earlier test does not cover the
    // call to _load.
    if (!self) co_return;
    QCoro::Task<> loading = _load();
    co_await loading;
}
