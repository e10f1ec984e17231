/*
 * Lets the user fill in a new service or change an existing one, and sends the result as one
 * request. The three text fields live as long as the form, while header, picture card and main
 * card are built again by redraw(); the choices of tax class, department and active state are
 * therefore kept in members, which the controls write to and save() reads. The save button belongs
 * to the footer, made once, and arm() gives it its action according to busy_. Callbacks and
 * resumed coroutines hold a QPointer to the form, because it may be closed before they run.
 */
#include "ui/pages/services/service_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/services/services_page.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_editor.h"

namespace {

// Narrows keyedField to the options this form varies; without a keyboard kind the option stays
// unset.
Field* serviceField(const QString& key, const QString& text, bool ltr, int maxLength,
                    std::optional<KeyboardKind> keyboard = std::nullopt) {
    return page_parts::keyedField(key, text, {.keyboard = keyboard, .ltr = ltr, .maxLength = maxLength});
}

}  // namespace

// Without a service the member defaults stand: tax class 0, every department, active. The footer
// is set before redraw() because redraw() ends in arm(), which needs save_ to give the button its
// action.
ServiceForm::ServiceForm(std::optional<PriceListEntry> service, QWidget* parent)
    : PageFrame(parent), service_(std::move(service)) {
    setObjectName(QStringLiteral("serviceForm"));
    name_ = serviceField(QStringLiteral("srvName"), service_ ? service_->name : QString(), false, 150);
    nameEn_ = serviceField(QStringLiteral("srvNameEn"), service_ ? service_->nameEn : QString(), true, 150);
    price_ = serviceField(QStringLiteral("srvPrice"), service_ ? format::fmtNum(service_->price) : QString(),
                          true, 14, KeyboardKind::decimal);
    for (Field* f : {name_, nameEn_, price_}) f->setParent(this);
    if (service_) {
        tax_ = service_->taxClass;
        active_ = service_->active;
        const QList<MedDeptItem>& depts = AppSession::med().depts;
        // dept_ counts from 1, since 0 stands for every department: a match at depts[2] gives 3.
        // The entry's id is already lower case, so only the other side is lowered. An id that
        // matches no department leaves dept_ at 0, and save() then sends no department unless the
        // picker is used.
        for (int i = 0; i < depts.size(); ++i)
            if (!service_->deptId.isEmpty() && depts[i].id.toLower() == service_->deptId) {
                dept_ = i + 1;
                break;
            }
    }
    setFooter(footer());
    redraw();
}

void ServiceForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // redraw() does not touch the footer, so the button's label is renewed here.
        if (save_) save_->setLabel(L::t(QStringLiteral("med.save")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// Used from a picker's own callback: redraw() replaces that picker, so it has to wait until the
// callback is over.
void ServiceForm::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

void ServiceForm::redraw() {
    setHeader(new ClinicHeader(L::t(service_ ? QStringLiteral("srv.edit") : QStringLiteral("srv.new"))));
    // Everything is made anew but the fields, which keep what is typed in them.
    for (Field* f : {name_, nameEn_, price_}) {
        // Taken out of the old cards before the new body is set, so the fields do not go away with
        // them. mainCard() puts them into the new card and shows them again.
        f->setParent(this);
        f->hide();
    }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    // A new service has no id yet to hang a picture on, so the card needs an existing service as
    // well as a server of build 12 or later.
    if (service_ && AppSession::med().serverBuild >= 12) col->addWidget(pictureCard());
    col->addWidget(mainCard());
    col->addStretch();
    setBody(area);
    // Sets the action again from busy_, so a redraw during a request leaves the button without
    // one.
    arm();
}

// The service's picture as its squares show it; a tap opens the picture editor.
QWidget* ServiceForm::pictureCard() {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(PicAvatar::service(service_->id, service_->name, 56));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(page_parts::ink(L::t(QStringLiteral("srv.picture")), 14, 600));
    texts->addWidget(page_parts::muted(L::t(QStringLiteral("srv.pictureHint")), 12));
    row->addLayout(texts, 1);
    row->addWidget(new GlyphBox(endChevron(), 20, [] { return C::muted(); }), 0, Qt::AlignVCenter);
    QPointer<ServiceForm> self(this);
    auto* card = new CoatCard(inner, {}, [self] {
        if (self) Uncaught::spawn(self->editPicture());
    });
    card->setObjectName(QStringLiteral("srvPicture"));
    return card;
}

// Does nothing for a new service. The picture is saved by the editor itself and not by save(), so
// leaving the form without saving does not undo it.
QCoro::Task<> ServiceForm::editPicture() {
    if (!service_) co_return;
    QPointer<ServiceForm> self(this);
    const QString title = L::t(QStringLiteral("srv.picture"));
    if (AppSession::offline()) {
        QCoro::Task<> telling = dialogs::alert(this, title, L::t(QStringLiteral("mat.online")));
        co_await telling;
        co_return;
    }
    QCoro::Task<bool> editing =
        pic_editor::editPic(this, QStringLiteral("srv"), QString::number(service_->id), service_->name,
                            service_->name, QStringLiteral("medical_services"));
    const bool saved = co_await editing;
    // The form may have been closed while the editor was open. The redraw builds the picture card
    // anew; typed text and choices survive it in the fields and members.
    if (self && saved) self->redraw();
}

QWidget* ServiceForm::mainCard() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // show() is needed because redraw() hid the field explicitly, and a layout does not show such
    // a widget by itself.
    const auto add = [col](const char* caption, Field* f) {
        col->addWidget(new Labeled(L::t(QString::fromLatin1(caption)), f));
        f->show();
    };
    add("srv.name", name_);
    add("srv.nameEn", nameEn_);
    add("srv.price", price_);
    QPointer<ServiceForm> self(this);
    // A class outside the three shows no choice and is kept unless another is chosen.
    auto* tax = new Picker({L::t(QStringLiteral("srv.tax0")), L::t(QStringLiteral("srv.tax1")),
                            L::t(QStringLiteral("srv.tax2"))},
                           tax_ >= 0 && tax_ <= 2 ? tax_ : -1, [self](int i) {
                               if (self) self->tax_ = i;
                           });
    tax->setObjectName(QStringLiteral("srvTax"));
    col->addWidget(new Labeled(L::t(QStringLiteral("srv.tax")), tax));
    if (ServicesPage::deptLinks()) {
        // The entry for every department comes first, which puts department i of the essentials at
        // index i + 1, the same numbering as dept_.
        QStringList names{L::t(QStringLiteral("srv.deptAll"))};
        for (const MedDeptItem& d : AppSession::med().depts) names << d.name;
        auto* dept = new Picker(names, dept_, [self](int i) {
            if (!self) return;
            self->dept_ = i;
            // Marks the department as chosen by hand, even if the same one is picked again; save()
            // sends it only then. The redraw is for the hint below, whose text depends on whether
            // dept_ is above 0.
            self->deptTouched_ = true;
            self->redrawLater();
        });
        dept->setObjectName(QStringLiteral("srvDept"));
        col->addWidget(new Labeled(L::t(QStringLiteral("srv.dept")), dept));
        auto* hint = page_parts::muted(
            L::t(dept_ > 0 ? QStringLiteral("srv.deptHint") : QStringLiteral("srv.deptAllHint")), 12);
        hint->setObjectName(QStringLiteral("srvDeptHint"));
        col->addWidget(hint);
    }
    col->addWidget(page_parts::switchTile(L::t(QStringLiteral("srv.active")),
                                          L::t(QStringLiteral("srv.activeHint")), active_, true,
                                          QStringLiteral("srvActive"), [self](bool on) {
                                              if (self) self->active_ = on;
                                          }));
    return new CoatCard(inner);
}

QWidget* ServiceForm::footer() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    save_ = new Btn(L::t(QStringLiteral("med.save")), BtnKind::primary);
    save_->setObjectName(QStringLiteral("srvSave"));
    save_->setIcon(glyph::kTick);
    save_->setHeight(46);
    save_->setFullWidth(true);
    row->addWidget(save_, 1);
    return new BottomBar(bar, QMargins(16, 10, 16, 10));
}

// The button takes taps only while no request runs.
void ServiceForm::arm() {
    QPointer<ServiceForm> self(this);
    if (save_)
        save_->setOnPressed(busy_ ? std::function<void()>() : [self] {
            if (self) Uncaught::spawn(self->save());
        });
}

QCoro::Task<> ServiceForm::tell(QString text) {
    QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("srv.title")), std::move(text));
    co_await telling;
}

// The checks run in order and the first that fails is told, with nothing sent. Each wait before
// the request ends in a return, so on the path that sends there is no suspension between the test
// of busy_ and setting it, and two calls cannot both get through.
QCoro::Task<> ServiceForm::save() {
    if (busy_) co_return;
    QPointer<ServiceForm> self(this);
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        QCoro::Task<> telling = tell(L::t(QStringLiteral("srv.needName")));
        co_await telling;
        co_return;
    }
    // Text that cannot be read as an amount gets its own message here. Blank text passes on
    // purpose: readPrice makes it a price of 0. What readPrice still refuses, such as an amount
    // below 0, gets the message after it.
    if (!AmountText::blank(price_->text()) && !AmountText::read(price_->text())) {
        QCoro::Task<> telling = tell(AmountText::refusal(L::t(QStringLiteral("srv.price"))));
        co_await telling;
        co_return;
    }
    const std::optional<double> price = price_list::readPrice(price_->text());
    if (!price) {
        QCoro::Task<> telling = tell(L::t(QStringLiteral("srv.badPrice")));
        co_await telling;
        co_return;
    }
    // Unset means the department was not chosen here, which differs from an empty id, meaning
    // every department. With dept_ 2 the id is depts[1].id; with dept_ 0 it is empty.
    std::optional<QString> deptId;
    if (ServicesPage::deptLinks() && deptTouched_) {
        const QList<MedDeptItem>& depts = AppSession::med().depts;
        deptId = dept_ > 0 && dept_ <= depts.size() ? depts[dept_ - 1].id : QString();
    }
    busy_ = true;
    arm();
    // Everything the request needs is copied into locals, and id 0 stands for a new service. The
    // lambda captures only these, so it does not depend on the form still existing, and edits made
    // while it runs are not part of it.
    const long long id = service_ ? service_->id : 0;
    const QString nameEn = nameEn_->text().trimmed();
    const double amount = price_list::cents(*price);
    const bool active = active_;
    const int tax = tax_;
    QCoro::Task<std::optional<QString>> sending = request_outcome::sendChange(
        [=] { return ApiClient::serviceSave(id, name, nameEn, amount, active, tax, deptId); },
        QStringLiteral("ServiceForm.Save"));
    const std::optional<QString> error = co_await sending;
    if (!self) co_return;
    // busy_ is cleared before arm(), which reads it to give the button its action back.
    busy_ = false;
    arm();
    if (!error) {
        // Pops only when this form is the top page; otherwise the pop would close whatever page
        // lies over it.
        if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
        co_return;
    }
    QCoro::Task<> telling = tell(*error);
    co_await telling;
}
