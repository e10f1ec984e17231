// TicketPage: the head card with the status moves, the result-ready card and the folding sections.
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/attachments/attachments_view.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/pages/ticket/ticket_rules.h"
#include "ui/parts/fold_card.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/pic_avatar.h"

namespace {

// Builds the normal layout of a loaded ticket, from top to bottom: the head card, the result-ready
// card for users who do not see results, and the folding sections. body() calls the three builders
// and needs appt_ to be set, while patient_ and att_ may be empty. What appears depends on the
// ticket's state and on the user's rights in AppSession::med(), both read while building. Buttons
// reach the page through a QPointer and start coroutines; openFile and sendToDept reload the
// ticket once their screen or dialog is done.
QWidget* ticketColumn(const QList<QWidget*>& items, int gap) {
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    // Adding an item to the layout makes it a child of w, so the column owns its items. An empty
    // list gives an empty column, not null.
    for (QWidget* item : items) box->addWidget(item);
    return w;
}

// The style comes as a function, so a colour such as C::amber() is looked up when KitText asks for
// it and not when the line is made. The key becomes the object name.
KitText* ticketLine(const QString& key, const QString& text, std::function<TextStyle()> style) {
    auto* line = new KitText(text, std::move(style));
    line->setObjectName(key);
    return line;
}

// Both tables are indexed by the target status and must keep the same length and order: target 3
// gives med.apDone with the success kind, 5 gives tk.cancel with danger. Slots 0 and 4 are
// fillers, as move() takes 1, 2, 3 or 5. A target above 5 would need both tables extended.
const char* const kTicketMoveLabels[] = {"", "med.apArrive", "tk.call", "med.apDone", "", "tk.cancel"};
const BtnKind kTicketMoveKinds[] = {BtnKind::ghost,   BtnKind::ghost, BtnKind::primary,
                                    BtnKind::success, BtnKind::ghost, BtnKind::danger};

}  // namespace

QWidget* TicketPage::body() {
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = page_parts::scrollColumn(&col, 12);
    // Kept in a member so that the page's other methods can reach the current scroll area; the
    // QPointer turns null when that area is deleted.
    scroll_ = scroll;
    col->addWidget(headCard());
    if (QWidget* ready = readyCard()) col->addWidget(ready);
    col->addWidget(sections());
    // The stretch takes up spare height, so a short ticket keeps its cards at the top instead of
    // spreading them out.
    col->addStretch(1);
    return scroll;
}

// Rows are gathered in display order and put into the card at the end, so a fact that does not
// apply adds no row and no gap.
QWidget* TicketPage::headCard() {
    const MedAppt& a = *appt_;
    const MedEssentials& med = AppSession::med();
    QPointer<TicketPage> self(this);
    QList<QWidget*> parts;

    auto* nameRow = new QWidget;
    auto* nameBox = new QHBoxLayout(nameRow);
    nameBox->setContentsMargins(0, 0, 0, 0);
    nameBox->setSpacing(8);
    auto* name = ticketLine(QStringLiteral("tkName"), a.PatientName, [] { return T::bold(18); });
    name->setMaxLines(2);
    nameBox->addWidget(name, 1);
    // The queue text is shown in statuses 1 and 2 and disappears once the ticket moves on, even if
    // the ticket still carries it.
    if ((a.Status == 1 || a.Status == 2) && !a.queueText().isEmpty()) {
        Pill* queue = dash::plainPill(format::ltrRun(a.queueText()));
        queue->setObjectName(QStringLiteral("tkQueue"));
        nameBox->addWidget(queue, 0, Qt::AlignTop);
    }
    parts << nameRow;

    if (patient_) {
        const QString gender = patient_->Gender == 1   ? L::t(QStringLiteral("med.male"))
                               : patient_->Gender == 2 ? L::t(QStringLiteral("med.female"))
                                                       : QString();
        // File numbers start at 1: 1042 is shown as #1042, while 0 gives an empty string. A gender
        // other than 1 or 2 is left empty in the same way.
        const QString file = patient_->FileNo >= 1
                                 ? format::ltrRun(QStringLiteral("#") + QString::number(patient_->FileNo))
                                 : QString();
        parts << ticketLine(QStringLiteral("tkFacts"), format::joinDot({patient_->ageText(), gender, file}),
                            [] { return T::muted(); });
    }

    // The department is looked up by id in the session's data. If it is not there, an amber line
    // takes the row's place and the rest of the card is still built.
    if (const std::optional<MedDeptItem> dept = med.dept(a.DeptId)) {
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        box->addWidget(PicAvatar::dept(*dept, 26));
        const QString kind = L::t(dept->kind == 1 ? QStringLiteral("dept.kindServiceShort")
                                                  : QStringLiteral("dept.kindClinical"));
        box->addWidget(ticketLine(QStringLiteral("tkDept"), format::joinDot({dept->name, kind, dept->place}),
                                  [] { return T::reg(13.5); }),
                       1);
        parts << row;
    } else {
        parts << ticketLine(QStringLiteral("tkDeptGone"), L::t(QStringLiteral("tk.deptGone")),
                            [] { return T::reg(13, C::amber()); });
    }

    QString forLine;
    // A doctor who is named on the ticket but not found in the session's data leaves this part
    // empty. Without a full name the user name is shown.
    if (!a.ForDoctor.trimmed().isEmpty())
        if (const std::optional<MedDoctorItem> doctor = med.doctorOf(a.ForDoctor))
            forLine = L::f(QStringLiteral("tk.forLine"),
                           {doctor->fullName.isEmpty() ? doctor->userName : doctor->fullName});
    parts << ticketLine(QStringLiteral("tkStatus"),
                        format::joinDot({send_dept::apptStatusText(a),
                                         format::ltrRun(format::ymdHm(a.StartAt)), a.DoctorName, forLine}),
                        [] { return T::reg(13, C::muted()); });
    if (!a.Notes.trimmed().isEmpty())
        parts << ticketLine(QStringLiteral("tkNote"),
                            L::t(QStringLiteral("tk.note")) + QStringLiteral(": ") + a.Notes,
                            [] { return T::reg(13); });
    if (a.Dirty)
        parts << ticketLine(QStringLiteral("tkNotUploaded"), L::t(QStringLiteral("med.notUploaded")),
                            [] { return T::reg(12.5, C::amber()); });
    // Tells early what would stop billing: issueBill refuses a ticket without a patient id with
    // this same text.
    if (!patient_)
        parts << ticketLine(QStringLiteral("tkNeedCard"), L::t(QStringLiteral("tk.needCard")),
                            [] { return T::reg(13, C::amber()); });

    const QList<int> targets = ticket_rules::moveTargets(a.Status);
    // Two tests must pass: the status has somewhere to go, and this user may move this ticket.
    // Otherwise the row is left out instead of being shown disabled.
    if (!targets.isEmpty() && send_dept::canMoveAppt(a)) {
        auto* moves = new QWidget;
        auto* flow = new FlowLayout(moves, 8, 8);
        for (int target : targets) {
            auto* b = new Btn(L::t(QString::fromLatin1(kTicketMoveLabels[target])), kTicketMoveKinds[target]);
            b->setObjectName(QStringLiteral("tkMove-%1").arg(target));
            // The target is captured by value, so each button keeps its own status after the loop
            // has gone on.
            b->setOnPressed([self, target] {
                if (self) Uncaught::spawn(self->move(target));
            });
            // Read when the button is made, so buttons drawn during a running action start
            // disabled; this blocks a second move while the first is under way.
            b->setEnabled(!busy_);
            flow->addWidget(b);
        }
        parts << moves;
    }

    // The row needs a loaded patient, since both actions work on patient_. Sending also needs the
    // booking right, so a user without it may see the file button alone.
    if (patient_ && (med.medical() || med.isStaff() || med.canCards())) {
        auto* links = new QWidget;
        auto* flow = new FlowLayout(links, 8, 8);
        if (main_screens::has(main_screens::patientDash)) {
            auto* open = new Btn(L::t(QStringLiteral("med.apOpenFile")), BtnKind::ghost);
            open->setObjectName(QStringLiteral("tkOpenFile"));
            open->setOnPressed([self] {
                if (self) Uncaught::spawn(self->openFile());
            });
            flow->addWidget(open);
        }
        if (med.canBook()) {
            auto* send = new Btn(L::t(QStringLiteral("tk.send")), BtnKind::ghost);
            send->setObjectName(QStringLiteral("tkSend"));
            send->setOnPressed([self] {
                if (self) Uncaught::spawn(self->sendToDept());
            });
            flow->addWidget(send);
        }
        if (flow->count() > 0) parts << links;
    }
    auto* card = new CoatCard(ticketColumn(parts, 8));
    card->setObjectName(QStringLiteral("tkHeadCard"));
    return card;
}

QCoro::Task<> TicketPage::openFile() {
    if (!patient_) co_return;
    QPointer<TicketPage> self(this);
    QWidget* page = main_screens::make(main_screens::patientDash, {{QStringLiteral("id"), patient_->Id}});
    // No page means that nothing was opened, so there is nothing to wait for or reload.
    if (!page) co_return;
    QCoro::Task<QVariant> opening = dialogs::push(this, page);
    co_await opening;
    if (!self) co_return;
    // The patient or the ticket may have been changed while the other screen was open, so
    // everything is read again.
    QCoro::Task<> reloading = load();
    co_await reloading;
}

QCoro::Task<> TicketPage::sendToDept() {
    if (!patient_) co_return;
    QPointer<TicketPage> self(this);
    QCoro::Task<std::optional<QList<MedAppt>>> sending = send_dept::sendToDepts(this, *patient_);
    // The returned tickets are not used: the reload runs whether something was sent or the dialog
    // was cancelled.
    co_await sending;
    if (!self) co_return;
    QCoro::Task<> reloading = load();
    co_await reloading;
}

QWidget* TicketPage::readyCard() {
    const MedEssentials& med = AppSession::med();
    // The first two tests are the reverse of seesResults in sections(), so a user gets this card
    // or the result section, not both.
    if (works() || med.medical() || !appt_->HasResult) return nullptr;
    QList<QWidget*> parts{ticketLine(QStringLiteral("tkReadyText"), L::t(QStringLiteral("qk.resultReady")),
                                     [] { return T::semi(15, C::success()); })};
    if (!appt_->Phone.trimmed().isEmpty() && main_screens::hasAction(QStringLiteral("tellResult"))) {
        auto* wa = new Btn(L::t(QStringLiteral("qk.whatsApp")), BtnKind::success);
        wa->setObjectName(QStringLiteral("tkReadyWa"));
        QPointer<TicketPage> self(this);
        const QString id = apptId_;
        wa->setOnPressed([self, id] {
            if (!self) return;
            // The page and the id are passed as parameters and not captured. A coroutine copies
            // its parameters into its own frame, whereas captures live in the lambda object, which
            // is gone after this statement while the coroutine may still be waiting.
            Uncaught::spawn([](QPointer<TicketPage> page, QString apptId) -> QCoro::Task<> {
                QCoro::Task<bool> telling =
                    main_screens::run(QStringLiteral("tellResult"), page, {{QStringLiteral("id"), apptId}});
                const bool told = co_await telling;
                // The toast needs a confirmed telling and a page that still exists, since the user
                // may have left meanwhile.
                if (told && page) dialogs::toast(page, L::t(QStringLiteral("qk.told")));
            }(self, id));
        });
        parts << wa;
    }
    auto* card = new CoatCard(ticketColumn(parts, 10));
    card->setObjectName(QStringLiteral("tkReady"));
    return card;
}

QWidget* TicketPage::sections() {
    const MedEssentials& med = AppSession::med();
    const MedAppt& a = *appt_;
    const bool work = works();
    const bool seesResults = work || med.medical();
    QList<QWidget*> cards;
    // Whoever writes the result gets the section even when it is empty, as the place to add one.
    // Other medical users get it once there is a result to read.
    if (work || (!results_.isEmpty() && seesResults)) {
        cards << new FoldCard(fold_, {QStringLiteral("result"),
                                      L::t(QStringLiteral("tk.result")),
                                      [this] { return resultsBody(); },
                                      true,
                                      [this]() -> std::optional<QString> {
                                          if (results_.isEmpty()) return L::t(QStringLiteral("tk.noResult"));
                                          return format::firstLine(results_.first().Text);
                                      },
                                      {},
                                      [this] { return std::optional(QString::number(results_.size())); }});
    }
    // A count that is not known yet is treated as 0 here, so a user who can neither write results
    // nor book sees the section once the count is above 0, and then without the right to add.
    if (att_ && (work || att_->count().value_or(0) > 0 || med.canBook())) {
        const bool canAdd = work || med.canBook();
        cards << new FoldCard(
            fold_, {QStringLiteral("attachments"),
                    L::t(QStringLiteral("tk.files")),
                    [this, canAdd] { return new AttachmentsView(att_, canAdd, AppSession::med().canTreat); },
                    false,
                    {},
                    {},
                    [this]() -> std::optional<QString> {
                        // att_ is tested again because this runs later, when the controller may be
                        // gone. An unknown count gives no number instead of a misleading 0.
                        const std::optional<int> n = att_ ? att_->count() : std::nullopt;
                        return n ? std::optional(QString::number(*n)) : std::nullopt;
                    }});
    }
    // A billed ticket keeps this section even with no charge lines left, so its bill stays
    // reachable. Where serviceDept() is false and there are no charges and no bill, it is hidden.
    if ((med.canBook() || med.canBill()) &&
        (ticket_rules::serviceDept(a, med) || !a.Charges.isEmpty() || a.BillIid > 0)) {
        cards << new FoldCard(
            fold_,
            {QStringLiteral("charges"), L::t(QStringLiteral("med.chTitle")), [this] { return chargesBody(); },
             true, [this] { return std::optional(ticket_rules::billState(*appt_)); },
             [this]() -> std::optional<QString> {
                 // Without lines no total is given, so the header does not show a bare 0.
                 if (appt_->Charges.isEmpty()) return std::nullopt;
                 return format::n0(appt_->chargesTotal());
             },
             [this] { return std::optional(QString::number(appt_->Charges.size())); }});
    }
    return ticketColumn(cards, 12);
}
