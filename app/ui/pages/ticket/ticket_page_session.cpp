// TicketPage: the quick session layout: the head, the services, the result card with its photos, the
// account, and the bar with Done.
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/catalogues/lab_store.h"
#include "ui/pages/attachments/attachment_adding.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/pages/ticket/ticket_rules.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/pic_avatar.h"
#include "ui/used/used_picker.h"

namespace {

constexpr int kSessionServicesGlyph = 0xE8F9;  // work
constexpr int kSessionResultGlyph = 0xE873;    // description
constexpr int kSessionAddGlyph = 0xE145;       // add
constexpr int kSessionCameraGlyph = 0xE412;    // photo_camera
constexpr int kSessionAccountGlyph = 0xE850;   // account_balance_wallet
constexpr int kSessionTextMax = 20000;

// Adds the items in order without stretch. Callers that want stretch cast the layout back to
// QHBoxLayout, so the layout type made here has to stay that one.
QWidget* sessionRow(const QList<QWidget*>& items, int gap) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (QWidget* item : items) box->addWidget(item);
    return w;
}

}  // namespace

// Decides between the lab editor and the plain text field: true when at least one charged service
// has a test in LabStore. It asks for what the store holds now and, unlike editResult(), does not
// load the catalogue first. sessionBody() and sessionBar() each ask it, and must get the same
// answer for the card and the Done button to match.
bool TicketPage::labPath() const {
    if (!appt_ || !AppSession::med().labKnown()) return false;
    QList<long long> ids;
    for (const MedCharge& c : appt_->Charges) ids << c.SrvId;
    return !LabStore::forServices(ids).isEmpty();
}

// Stacks the children under a head row of icon, title and optional trailing widget; a null
// trailing widget is skipped. The key becomes the object name of the outer card, and the widgets
// passed in end up owned by it through the layouts.
QWidget* TicketPage::sessionCard(int icon, int category, const QString& title, QList<QWidget*> children,
                                 const QString& key, QWidget* trailing) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(10);
    headRow->addWidget(new CatIcon(icon, category, 34, 10));
    headRow->addWidget(new KitText(title, [] { return T::semi(16); }), 1);
    if (trailing) headRow->addWidget(trailing);
    col->addWidget(head);
    for (QWidget* child : children) col->addWidget(child);
    auto* card = new CoatCard(inner);
    card->setObjectName(key);
    return card;
}

// Needs both appt_ and patient_ to be set, as they are dereferenced without a test. It builds the
// whole column from the page's current state, while text and materials entered so far live in
// sessionText_ and sessionUsed_ and so survive a rebuild.
QWidget* TicketPage::sessionBody() {
    // This reference is for building only. The callbacks go through self instead, because appt_
    // may be replaced before a button is pressed.
    const MedAppt& a = *appt_;
    const MedEssentials& med = AppSession::med();
    QPointer<TicketPage> self(this);
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = page_parts::scrollColumn(&col, 12);
    scroll_ = scroll;

    // Head.
    {
        QList<QWidget*> parts;
        auto* who = new QWidget;
        auto* whoRow = new QHBoxLayout(who);
        whoRow->setContentsMargins(0, 0, 0, 0);
        whoRow->setSpacing(12);
        whoRow->addWidget(new InitialsAvatar(patient_->Name, patient_->Id, 46), 0, Qt::AlignTop);
        auto* names = new QWidget;
        auto* namesCol = new QVBoxLayout(names);
        namesCol->setContentsMargins(0, 0, 0, 0);
        namesCol->setSpacing(2);
        auto* name = new KitText(patient_->Name, [] { return T::bold(18); });
        name->setWrap(false);
        name->setObjectName(QStringLiteral("tkName"));
        namesCol->addWidget(name);
        // A department that is not listed leaves its name blank and does not stop the head from
        // being drawn.
        const std::optional<MedDeptItem> dept = med.dept(a.DeptId);
        namesCol->addWidget(new KitText(
            format::joinDot({patient_->ageText(), dept ? dept->name : QString(), format::hm(a.StartAt)}),
            [] { return T::muted(); }));
        whoRow->addWidget(names, 1);
        // The queue number is shown just for statuses 1 and 2, and only when there is one.
        if ((a.Status == 1 || a.Status == 2) && !a.queueText().isEmpty()) {
            Pill* queue = dash::plainPill(format::ltrRun(a.queueText()));
            queue->setObjectName(QStringLiteral("tkQueue"));
            whoRow->addWidget(queue, 0, Qt::AlignTop);
        }
        parts << who;
        auto* pills = new QWidget;
        auto* flow = new FlowLayout(pills, 6, 6);
        // Statuses 0 to 2 have their own wording and colour here; the rest share one colour and
        // take their text from the send_dept rules.
        switch (a.Status) {
            case 0:
                flow->addWidget(dash::catPill(L::t(QStringLiteral("med.apS0")), 9));
                break;
            case 1:
                flow->addWidget(dash::catPill(L::t(QStringLiteral("med.apS1")), 2));
                break;
            case 2:
                flow->addWidget(dash::catPill(L::t(QStringLiteral("tk.s2")), 7));
                break;
            default:
                flow->addWidget(dash::catPill(send_dept::apptStatusText(a), 8));
        }
        // The pill needs a doctor who is set on the ticket and also found in the list. A doctor
        // without a full name is shown by user name.
        if (!a.ForDoctor.trimmed().isEmpty())
            if (const std::optional<MedDoctorItem> doctor = med.doctorOf(a.ForDoctor))
                flow->addWidget(
                    dash::catPill(L::f(QStringLiteral("qk.toDoctor"),
                                       {doctor->fullName.isEmpty() ? doctor->userName : doctor->fullName}),
                                  1));
        parts << pills;
        // Start moves the ticket to 2, which ticket_rules::moveTargets() offers from both 0 and 1,
        // so a ticket that was not marked as arrived can be started directly.
        if (send_dept::canMoveAppt(a) && (a.Status == 0 || a.Status == 1)) {
            auto* start = new Btn(L::t(QStringLiteral("qk.start")), BtnKind::primary);
            start->setObjectName(QStringLiteral("tkStart"));
            start->setFullWidth(true);
            start->setOnPressed([self] {
                if (self) Uncaught::spawn(self->move(2));
            });
            start->setEnabled(!busy_);
            parts << start;
        }
        auto* inner = new QWidget;
        auto* innerCol = new QVBoxLayout(inner);
        innerCol->setContentsMargins(0, 0, 0, 0);
        innerCol->setSpacing(10);
        for (QWidget* p : parts) innerCol->addWidget(p);
        auto* head = new CoatCard(inner);
        head->setObjectName(QStringLiteral("tkHead"));
        col->addWidget(head);
    }

    // Services.
    {
        QList<QWidget*> tiles;
        // The card is drawn even without charges, so that the add button in its head stays
        // reachable.
        if (a.Charges.isEmpty())
            tiles << new KitText(L::t(QStringLiteral("qk.noServices")),
                                 [] { return T::reg(13, C::muted()); });
        for (int i = 0; i < a.Charges.size(); ++i) {
            const MedCharge& c = a.Charges[i];
            auto* qty = new KitText(QStringLiteral("×") + format::fmtNum(c.Qty),
                                    [] { return T::semi(14, C::muted()); });
            // Keeps the sign in front of the number, as in ×2, when the interface runs right to
            // left.
            qty->setLtr(true);
            QWidget* tile = sessionRow({PicAvatar::service(c.SrvId, c.Text, 40),
                                        new KitText(c.Text, [] { return T::reg(14); }), qty},
                                       10);
            tile->setObjectName(QStringLiteral("tkService-%1").arg(i));
            tiles << tile;
        }
        // Stays null when charges may not be changed, and sessionCard() then leaves the head
        // without a button.
        IconBtn* add = nullptr;
        if (canCharge()) {
            add = new IconBtn(kSessionAddGlyph, [self] {
                if (self) Uncaught::spawn(self->addCharge());
            });
            add->setTip(L::t(QStringLiteral("med.chAdd")));
            add->setObjectName(QStringLiteral("tkAddCharge"));
        }
        col->addWidget(sessionCard(kSessionServicesGlyph, 3, L::t(QStringLiteral("qk.services")), tiles,
                                   QStringLiteral("tkServices"), add));
    }

    // Materials.
    if (med.usedApplies(AppSession::demo())) {
        // The picker reports its complete list, which replaces sessionUsed_ rather than adding to
        // it. The redraw goes through redrawSoon() because the picker whose callback is running is
        // itself part of what gets rebuilt.
        auto* picker = new UsedPicker(sessionUsed_, deptUsed_, [self](QList<UsedItem> items) {
            if (!self) return;
            self->sessionUsed_ = std::move(items);
            self->redrawSoon();
        });
        picker->setObjectName(QStringLiteral("tkUsedPicker"));
        col->addWidget(sessionCard(UsedPicker::kMaterialsGlyph, 1, L::t(QStringLiteral("used.title")),
                                   {picker}, QStringLiteral("tkUsed")));
    }

    // Result.
    {
        QList<QWidget*> parts;
        if (labPath()) {
            // With lab tests the result is entered in the editor, so there is no text field here
            // and the Done button stays disabled. Passing false starts a new result, which takes
            // over the materials picked above.
            auto* add =
                new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("tk.addResult")), BtnKind::primary);
            add->setObjectName(QStringLiteral("tkAddResult"));
            add->setOnPressed([self] {
                if (self) Uncaught::spawn(self->addResult(false));
            });
            add->setEnabled(!busy_);
            parts << add;
        } else {
            if (!phrases_.isEmpty()) {
                auto* chips = new QWidget;
                auto* flow = new FlowLayout(chips, 6, 6);
                for (int i = 0; i < phrases_.size(); ++i) {
                    // Copied out of the list so that the chip keeps its own phrase if phrases_
                    // changes later.
                    const QString phrase = phrases_[i];
                    auto* chip = new ChipBtn(
                        phrase,
                        [self, phrase] {
                            if (!self) return;
                            const QString kept = self->sessionText_;
                            // Trailing white space is cut before the phrase goes on a line of its
                            // own: "Clear. " followed by "No stones" gives "Clear." and "No
                            // stones" on two lines. Text that is blank throughout ends at 0 and is
                            // replaced by the phrase, so no empty first line appears.
                            qsizetype end = kept.size();
                            while (end > 0 && kept[end - 1].isSpace()) --end;
                            self->sessionText_ =
                                end == 0 ? phrase : kept.left(end) + QLatin1Char('\n') + phrase;
                            // The field is built from sessionText_, so it takes a rebuild to show
                            // the added phrase.
                            self->redrawSoon();
                        },
                        kSessionAddGlyph);
                    chip->setObjectName(QStringLiteral("tkPhrase-%1").arg(i));
                    flow->addWidget(chip);
                }
                parts << chips;
            }
            FieldOptions o;
            o.hint = L::t(QStringLiteral("tk.resultHint"));
            o.keyboard = KeyboardKind::multiline;
            o.minLines = 3;
            o.maxLines = std::nullopt;
            o.maxLength = kSessionTextMax;
            o.fontSize = 14;
            auto* field = new Field(sessionText_, o);
            field->setObjectName(QStringLiteral("tkSessionText"));
            // Typing updates the stored text and the Done button directly. A redraw would replace
            // the field in use and lose the cursor. sessionDone_ is tested because the bar may not
            // exist, and the captured this is valid since Qt drops the connection when the page is
            // destroyed.
            connect(field, &Field::changed, this, [this](const QString& text) {
                sessionText_ = text;
                if (sessionDone_) sessionDone_->setEnabled(!busy_ && !sessionText_.trimmed().isEmpty());
            });
            parts << field;
        }
        QList<QWidget*> photos;
        // 0 is the before photo and 1 the after photo; addPhoto() maps the same numbers to
        // captions, so the two must stay in step.
        for (int which = 0; which < 2; ++which) {
            auto* b = new Btn(L::t(which == 0 ? QStringLiteral("qk.before") : QStringLiteral("qk.after")),
                              BtnKind::ghost);
            b->setIcon(kSessionCameraGlyph);
            b->setFullWidth(true);
            b->setObjectName(QStringLiteral("tkPhoto-%1").arg(which));
            b->setOnPressed([self, which] {
                if (self) Uncaught::spawn(self->addPhoto(which));
            });
            // Without att_ there is nothing to add the photo to, and addPhoto() would return at
            // once.
            b->setEnabled(att_ && !busy_);
            photos << b;
        }
        QWidget* photoRow = sessionRow(photos, 10);
        // Equal stretch gives both buttons the same share of the row, whatever the length of their
        // labels.
        static_cast<QHBoxLayout*>(photoRow->layout())->setStretch(0, 1);
        static_cast<QHBoxLayout*>(photoRow->layout())->setStretch(1, 1);
        parts << photoRow;
        if (att_ && att_->items()) {
            int n = 0;
            // Only attachments of kind photo count: two photos and one other file show as 2. With
            // none the line is left out, as it is while there is no item list.
            for (const MedAttachment& m : *att_->items())
                if (m.Kind == QLatin1String("photo")) ++n;
            if (n > 0) {
                auto* count = new KitText(L::f(QStringLiteral("qk.photos"), {QString::number(n)}),
                                          [] { return T::reg(13, C::muted()); });
                count->setObjectName(QStringLiteral("tkPhotoCount"));
                parts << count;
            }
        }
        col->addWidget(sessionCard(kSessionResultGlyph, 3, L::t(QStringLiteral("tk.result")), parts,
                                   QStringLiteral("tkResultCard")));
    }

    // Account.
    if ((med.canBook() || med.canBill()) && (!a.Charges.isEmpty() || a.BillIid > 0)) {
        // Shown to users who can book or bill, once there is a charge or an issued bill. The
        // figure is the total of the charge lines, not the total kept on the bill.
        auto* icon = new CatIcon(kSessionAccountGlyph, 4, 34, 10);
        auto* title = new KitText(L::t(QStringLiteral("qk.account")), [] { return T::semi(15); });
        auto* total = new KitText(format::n0(a.chargesTotal()), [] { return T::bold(16); });
        total->setObjectName(QStringLiteral("tkAccountTotal"));
        QWidget* row = sessionRow({icon, title, total}, 10);
        // The title takes the spare width, which pushes the total to the far end.
        static_cast<QHBoxLayout*>(row->layout())->setStretch(1, 1);
        auto* card = new CoatCard(row);
        card->setObjectName(QStringLiteral("tkAccount"));
        col->addWidget(card);
    }
    col->addStretch(1);
    return scroll;
}

// The Done button saves the typed text as the result. It does not move the ticket itself:
// saveResult() sets status 3 after storing the result, when the user may move the ticket.
QWidget* TicketPage::sessionBar() {
    QPointer<TicketPage> self(this);
    auto* done = new Btn(L::t(QStringLiteral("med.apDone")), BtnKind::success);
    done->setObjectName(QStringLiteral("tkSessionDone"));
    done->setFullWidth(true);
    done->setHeight(48);
    const bool lab = labPath();
    // Kept just for the text path, where the field switches this button on and off as the user
    // types.
    if (!lab) sessionDone_ = done;
    done->setOnPressed([self] {
        // Tested again at the press, because a save may have begun or the text may have been
        // emptied since the button was last enabled.
        if (!self || self->busy_ || self->sessionText_.trimmed().isEmpty()) return;
        // The picked materials are passed as they are; saveResult() drops them when they do not
        // apply.
        Uncaught::spawn(self->saveResult(self->sessionText_.trimmed(), std::nullopt, self->sessionUsed_));
    });
    done->setEnabled(!busy_ && !lab && !sessionText_.trimmed().isEmpty());
    return done;
}

// Adds one photo captioned with the same words as the button pressed. It stays out while a save is
// running but does not set busy_ itself.
QCoro::Task<> TicketPage::addPhoto(int which) {
    if (!att_ || busy_) co_return;
    QPointer<TicketPage> self(this);
    const QString caption = L::t(which == 0 ? QStringLiteral("qk.before") : QStringLiteral("qk.after"));
    QCoro::Task<bool> adding = attachment_adding::addCaptionedPhoto(this, att_, caption);
    // The order matters: the wait comes first and self is tested after it, so redraw() is not
    // called on a page that closed meanwhile. An answer of false leaves the page as it is.
    if (co_await adding && self) redraw();
}
