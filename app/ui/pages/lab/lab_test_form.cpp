/*
 * Edits one lab test in a page whose cards are rebuilt whenever the kind or the language changes.
 * The Field objects are made once and moved into each new body, while the chosen kind and the
 * linked services live in kind_ and srv_, so a rebuild loses no input. A save goes from fields()
 * through lab_test_fields::check() to run(), and a removal asks first and then goes to run() as
 * well. run() is the one place that sends: it holds busy_ for the length of the request, lets the
 * reply update LabStore, and then closes the page or tells the error. Code that resumes after a
 * wait checks a QPointer to the form before touching it.
 */
#include "ui/pages/lab/lab_test_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "sync/catalogues/lab_store.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

QString labFormTitle() {
    return L::t(QStringLiteral("lab.listTitle"));
}

Field* labField(const QString& key, const QString& text, bool ltr, std::optional<int> maxLength,
                std::optional<KeyboardKind> keyboard = std::nullopt) {
    return page_parts::keyedField(key, text, {.keyboard = keyboard, .ltr = ltr, .maxLength = maxLength});
}

}  // namespace

LabTestForm::LabTestForm(std::optional<LabTest> test, QWidget* parent)
    : PageFrame(parent), test_(std::move(test)) {
    setObjectName(QStringLiteral("labTestForm"));
    const LabTestFields start = test_ ? LabTestFields::of(*test_) : LabTestFields{};
    nameEn_ = labField(QStringLiteral("labNameEn"), start.nameEn, true, 120);
    name_ = labField(QStringLiteral("labNameAr"), start.name, false, 120);
    group_ = labField(QStringLiteral("labGroup"), start.grp, false, 60);
    normal_ = labField(QStringLiteral("labNormal"), start.normal, true, 120);
    choices_ = labField(QStringLiteral("labChoices"), start.choices, false, std::nullopt);
    unit_ = labField(QStringLiteral("labUnit"), start.unit, true, 30);
    // This order is a contract: fields() reads limits_ by fixed position, and mainCard() finds a
    // limit at row * 2 + side. Both lists here have to stay in step with it.
    const QStringList keys{"labLow", "labHigh", "labLowF", "labHighF", "labCritLow", "labCritHigh"};
    const QStringList typed{start.low, start.high, start.lowF, start.highF, start.critLow, start.critHigh};
    for (int i = 0; i < keys.size(); ++i)
        limits_ << labField(keys[i], typed[i], true, std::nullopt, KeyboardKind::decimal);
    // The form owns all the fields from the start, because the first body places just those of the
    // current kind and the rest would have no parent.
    for (Field* f : QList<Field*>{nameEn_, name_, group_, normal_, choices_, unit_} + limits_)
        f->setParent(this);
    srv_ = start.srv;
    kind_ = start.kind;
    connect(group_, &Field::changed, this, [this](const QString&) { fillGroupChips(); });
    // The footer comes before the first redraw, since redraw() ends in arm(), which gives the
    // footer's buttons their handlers.
    setFooter(footer());
    redraw();
}

void LabTestForm::changeEvent(QEvent* e) {
    // redraw() does not rebuild the footer, so its buttons are relabelled here; the cards get
    // their new texts by being made again.
    if (e->type() == QEvent::LanguageChange) {
        if (save_) save_->setLabel(L::t(QStringLiteral("med.save")));
        if (delete_) delete_->setLabel(L::t(QStringLiteral("lab.delete")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// Reads the hidden fields as well, so values typed under the other kind reach check() along with
// the visible ones.
LabTestFields LabTestForm::fields() const {
    LabTestFields f;
    f.name = name_->text();
    f.nameEn = nameEn_->text();
    f.grp = group_->text();
    f.unit = unit_->text();
    f.normal = normal_->text();
    f.choices = choices_->text();
    f.kind = kind_;
    f.low = limits_[0]->text();
    f.high = limits_[1]->text();
    f.lowF = limits_[2]->text();
    f.highF = limits_[3]->text();
    f.critLow = limits_[4]->text();
    f.critHigh = limits_[5]->text();
    f.srv = srv_;
    return f;
}

// The picker calls this from its own callback, and a rebuild replaces that picker, so the rebuild
// waits until the callback has returned.
void LabTestForm::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

void LabTestForm::redraw() {
    setHeader(new ClinicHeader(L::t(test_ ? QStringLiteral("lab.edit") : QStringLiteral("lab.new"))));
    // Everything is made anew but the fields, which keep what is typed in them.
    for (Field* f : QList<Field*>{nameEn_, name_, group_, normal_, choices_, unit_} + limits_) {
        // A widget is destroyed with its parent, so the fields leave the old body before setBody()
        // replaces it. They are hidden explicitly because a field of the kind not shown stays a
        // direct child of the form and would otherwise appear on top of the page.
        f->setParent(this);
        f->hide();
    }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    col->addWidget(mainCard());
    col->addWidget(servicesCard());
    col->addStretch();
    setBody(area);
    arm();
}

QWidget* LabTestForm::mainCard() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Places a field under its caption and undoes the hiding done by redraw().
    const auto add = [col](const char* caption, QWidget* w) {
        col->addWidget(new Labeled(L::t(QString::fromLatin1(caption)), w));
        w->show();
    };
    add("lab.nameEn", nameEn_);
    add("lab.nameAr", name_);
    add("lab.group", group_);
    if (!LabStore::groups().isEmpty()) {
        auto* chips = new QWidget;
        new FlowLayout(chips, 6, 6);
        // Stored before the call below, because fillGroupChips() works on groupChips_ and returns
        // at once when it is null.
        groupChips_ = chips;
        fillGroupChips();
        col->addWidget(chips);
    }
    QPointer<LabTestForm> self(this);
    auto* kind = new Picker({L::t(QStringLiteral("lab.kindNum")), L::t(QStringLiteral("lab.kindText"))},
                            kind_, [self](int i) {
                                // Choosing the current kind again changes nothing, so it costs no
                                // rebuild.
                                if (!self || self->kind_ == i) return;
                                self->kind_ = i;
                                self->redrawLater();
                            });
    kind->setObjectName(QStringLiteral("labKind"));
    col->addWidget(new Labeled(L::t(QStringLiteral("lab.kind")), kind));
    // Switching the kind just changes which fields are placed. Text typed under the other kind
    // stays in its fields and is there again after switching back.
    if (kind_ == 1) {
        add("lab.normal", normal_);
        add("lab.choices", choices_);
    } else {
        add("lab.unit", unit_);
        const char* captions[] = {"lab.rangeMen", "lab.rangeWomen", "lab.crit"};
        for (int r = 0; r < 3; ++r) {
            col->addWidget(page_parts::ink(L::t(QString::fromLatin1(captions[r])), 13, 600));
            auto* pair = new QHBoxLayout;
            pair->setSpacing(10);
            for (int side = 0; side < 2; ++side) {
                // The women's row is r = 1, so its low side is limits_[2] and its high side
                // limits_[3].
                Field* f = limits_[r * 2 + side];
                pair->addWidget(
                    new Labeled(L::t(side == 0 ? QStringLiteral("lab.low") : QStringLiteral("lab.high")), f),
                    1);
                f->show();
            }
            col->addLayout(pair);
        }
    }
    return new CoatCard(inner);
}

// Empties the chip row and fills it again so that the lit chip follows the group text. It runs on
// each change of the group field, and does nothing when the card was built without chips.
void LabTestForm::fillGroupChips() {
    if (!groupChips_) return;
    QLayout* flow = groupChips_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // takeAt() hands over the layout item alone, so the chip inside it has to be disposed of
        // separately. deleteLater() leaves the chip alive until control is back in the event loop.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    QPointer<LabTestForm> self(this);
    // A chip is lit when it equals the trimmed text exactly, letter case included: " Blood "
    // lights "Blood", while "blood" does not.
    const QString typed = group_->text().trimmed();
    for (const QString& g : LabStore::groups())
        flow->addWidget(page_parts::choiceChip(g, g == typed, QStringLiteral("labGroupChip-") + g, [self, g] {
            // The field's notice redraws the chips, once this tap is over.
            if (self)
                QMetaObject::invokeMethod(
                    self,
                    [self, g] {
                        // The form can be closed between the tap and this queued call, so the
                        // pointer is checked a second time.
                        if (!self) return;
                        self->group_->setText(g);
                        self->fillGroupChips();
                    },
                    Qt::QueuedConnection);
        }));
}

QWidget* LabTestForm::servicesCard() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(page_parts::ink(L::t(QStringLiteral("lab.services")), 14, 600));
    col->addWidget(new HintText(QStringLiteral("lab.servicesHint"), [] { return T::reg(12.5, C::muted()); }));
    const QList<MedServiceItem>& services = AppSession::med().services;
    if (services.isEmpty()) {
        auto* none = page_parts::muted(L::t(QStringLiteral("lab.noServices")), 13);
        none->setObjectName(QStringLiteral("labNoServices"));
        col->addWidget(none);
    }
    QPointer<LabTestForm> self(this);
    for (const MedServiceItem& s : services) {
        // The English name is used just when the language is not Arabic and that name exists;
        // otherwise the main name stands in, so a missing translation does not leave a blank
        // label.
        const QString label = L::lang() == QLatin1String("ar") || s.nameEn.isEmpty() ? s.name : s.nameEn;
        const long long id = s.id;
        // Each switch writes straight into srv_, so no redraw is needed and a later rebuild shows
        // the same choice. A linked id whose service is not in the price list has no switch here;
        // it stays in srv_ and is sent again on save.
        col->addWidget(page_parts::switchTile(label, {}, srv_.contains(id), true,
                                              QStringLiteral("labSrv-%1").arg(id), [self, id](bool on) {
                                                  if (!self) return;
                                                  if (on)
                                                      self->srv_.insert(id);
                                                  else
                                                      self->srv_.remove(id);
                                              }));
    }
    return new CoatCard(inner);
}

QWidget* LabTestForm::footer() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // A new test has nothing to delete, so delete_ stays null and the other methods check it
    // before use.
    if (test_) {
        delete_ = new Btn(L::t(QStringLiteral("lab.delete")), BtnKind::danger);
        delete_->setObjectName(QStringLiteral("labDelete"));
        row->addWidget(delete_);
    }
    row->addStretch();
    save_ = new Btn(L::t(QStringLiteral("med.save")), BtnKind::primary);
    save_->setObjectName(QStringLiteral("labSave"));
    row->addWidget(save_);
    return new BottomBar(bar, QMargins(16, 10, 16, 10));
}

// The buttons take taps only while no request runs.
void LabTestForm::arm() {
    QPointer<LabTestForm> self(this);
    if (save_)
        save_->setOnPressed(busy_ ? std::function<void()>() : [self] {
            if (self) Uncaught::spawn(self->save());
        });
    if (delete_)
        delete_->setOnPressed(busy_ ? std::function<void()>() : [self] {
            if (self) Uncaught::spawn(self->remove());
        });
}

QCoro::Task<> LabTestForm::tell(QString text) {
    QCoro::Task<> telling = dialogs::alert(this, labFormTitle(), std::move(text));
    co_await telling;
}

QCoro::Task<> LabTestForm::save() {
    if (busy_) co_return;
    // An edited test starts from its stored copy, so its id and whatever the form has no field for
    // are carried over. A new test gets its id here, on the device, before it is sent.
    LabTest base = test_.value_or(LabTest{});
    if (!test_) base.id = MedStore::newId();
    const LabTestCheck checked = lab_test_fields::check(fields(), std::move(base));
    // A refusal ends here before busy_ is touched: nothing is sent, and the form stays open with
    // what was typed.
    if (!checked.test) {
        QCoro::Task<> telling = tell(checked.refusal);
        co_await telling;
        co_return;
    }
    // The text is built now and captured by value, so later edits in the form cannot change what
    // this request sends.
    const QString json = QString::fromStdString(checked.test->payload().dump());
    QCoro::Task<> running = run([json] { return ApiClient::labTestSave(json); });
    co_await running;
}

QCoro::Task<> LabTestForm::remove() {
    if (busy_ || !test_) co_return;
    QPointer<LabTestForm> self(this);
    QCoro::Task<bool> asking =
        dialogs::confirm(this, labFormTitle(), L::f(QStringLiteral("lab.deleteAsk"), {test_->title()}));
    const bool yes = co_await asking;
    // The form may have been destroyed while the question was open, so self is tested before any
    // member is read. If another request began meanwhile, the busy_ check in run() stops this one.
    if (!self || !yes) co_return;
    const QString id = test_->id;
    QCoro::Task<> running = run([id] { return ApiClient::labTestDelete(id); });
    co_await running;
}

// Sends one request and sees it through. The order matters: lock the buttons, note whose catalogue
// this is, send, unlock, then close or report.
QCoro::Task<> LabTestForm::run(Job job) {
    if (busy_) co_return;
    QPointer<LabTestForm> self(this);
    // Set before the first wait, so a second tap that arrives while the request is out finds the
    // form locked.
    busy_ = true;
    arm();
    // The reply belongs to the account that sent it: after a switch it must not fill another cache.
    const QString owner = LocalStore::owner();
    const QString key = LabStore::_key();
    // The reply handler captures the owner and the key but not the form, so the catalogue is
    // updated even when the page was closed before the answer came.
    QCoro::Task<std::optional<QString>> sending = request_outcome::sendChange(
        std::move(job), QStringLiteral("LabTestForm.Run"), [owner, key](Js reply) -> QCoro::Task<> {
            if (LocalStore::owner() != owner || LabStore::_key() != key) co_return;
            if (!reply[QStringLiteral("tests")].is_array()) {
                // An answer without the catalogue is not an empty catalogue: ask for it.
                QCoro::Task<bool> fetching = LabStore::fetch();
                co_await fetching;
            } else {
                QCoro::Task<> applying = LabStore::apply(reply);
                co_await applying;
            }
        });
    const std::optional<QString> error = co_await sending;
    // After the wait the form may be gone, and then there is no lock to release and no page to
    // close.
    if (!self) co_return;
    busy_ = false;
    arm();
    if (!error) {
        // Pops just when this form is the top page of the Nav that holds it; if another page lies
        // above, a pop would take away that one instead.
        if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
        co_return;
    }
    // After an error the form stays open and unlocked with its fields intact, so the user can try
    // again once the message is closed.
    QCoro::Task<> telling = tell(*error);
    co_await telling;
}
