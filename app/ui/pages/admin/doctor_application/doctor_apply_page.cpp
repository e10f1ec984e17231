/*
 * Builds the doctor's application form from the session's doctor record, takes in a card picture
 * and posts the lot to the server. The three text fields are created once in the constructor and
 * moved from one drawn body to the next by redraw(), which makes the rest again from the members.
 * pick() sets the preview bytes and the text to be sent together; send() checks the form, goes
 * busy, posts, and refreshes the session's essentials before the page closes. Both are coroutines
 * that the page may not outlive, so they hold a QPointer and test it before using members after a
 * wait.
 */
#include "ui/pages/admin/doctor_application/doctor_apply_page.h"

#include <QCoroSignal>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/pages/admin/doctor_application/card_picture.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

QString applyTitle() {
    return L::t(QStringLiteral("med.applyTitle"));
}

Field* applyField(const QString& key, const QString& text, bool ltr) {
    FieldOptions o;
    o.ltr = ltr;
    auto* f = new Field(text, o);
    f->setObjectName(key);
    return f;
}

// The system's file dialog for pictures, opened without a loop of its own.
QCoro::Task<std::optional<QString>> pickCardFile(QWidget* context, bool) {
    auto* dialog =
        new QFileDialog(context ? context->window() : nullptr, L::t(QStringLiteral("med.applyCard")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp *.heic)"));
    // The dialog deletes itself once closed and also goes with its parent window, so it may be
    // gone when the coroutine resumes. The guard is tested first below, because the other two
    // conditions look into the dialog; a vanished dialog counts as a cancelled one.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    auto finishing = qCoro(dialog, &QFileDialog::finished);
    const auto code = co_await finishing;
    if (!guard || code != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

}  // namespace

// The position in this list is what specialty_ holds and what the picker reports, so the order
// here is the order on screen, and index 0 is the choice when nothing else is known.
const QStringList& DoctorApplyPage::specialtyKeys() {
    static const QStringList keys{
        QStringLiteral("med.spGeneral"), QStringLiteral("med.spDental"), QStringLiteral("med.spPeds"),
        QStringLiteral("med.spObgyn"),   QStringLiteral("med.spEye"),    QStringLiteral("med.spInternal"),
        QStringLiteral("med.spDerm"),    QStringLiteral("med.spEnt"),    QStringLiteral("med.spOrtho"),
        QStringLiteral("med.spCardio"),  QStringLiteral("med.spOther")};
    return keys;
}

// An empty `pick` falls back to the system dialog. The fields are filled before the gate is asked,
// and the header is set before it too, so that a refused page still has its title.
DoctorApplyPage::DoctorApplyPage(PickFile pick, QWidget* parent)
    : PageFrame(parent), pickFile_(pick ? std::move(pick) : PickFile(&pickCardFile)) {
    setObjectName(QStringLiteral("doctorApplyPage"));
    const MedDoctor& doctor = AppSession::med().doctor;
    // A record without a name yet offers the account's own name as a start.
    name_ = applyField(QStringLiteral("applyName"),
                       doctor.fullName.isEmpty() ? AppSession::user().name() : doctor.fullName, false);
    licence_ = applyField(QStringLiteral("applyLicense"), doctor.licenseNo, true);
    syndicate_ = applyField(QStringLiteral("applySyndicate"), doctor.syndicate, false);
    // The record holds the specialty as displayed text, which is also how send() posts it, so the
    // translated labels are compared and not the keys. Without a match specialty_ keeps its 0, the
    // first entry.
    for (int i = 0; i < specialtyKeys().size(); ++i)
        if (L::t(specialtyKeys()[i]) == doctor.specialty) {
            specialty_ = i;
            break;
        }
    setHeader(new ClinicHeader(applyTitle()));
    if (const auto refused = admin_gate::refusal(AdminNeed::signedIn)) {
        // Keeps changeEvent() from drawing the form over the refusal panel later.
        closed_ = true;
        setBody(admin_gate::closedPanel(applyTitle(), *refused));
        return;
    }
    redraw();
}

// The texts are translated when the widgets are made, so a new language means building header and
// body again. What was typed survives, since redraw() reuses the fields.
void DoctorApplyPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange && !closed_) {
        setHeader(new ClinicHeader(applyTitle()));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// Changing the flag alone would alter nothing on screen: the handlers, the enabled state and the
// busy bar are decided while redraw() builds the widgets.
void DoctorApplyPage::setBusy(bool on) {
    busy_ = on;
    redraw();
}

// Makes a new card from the session's record at each call, so a redraw after a refresh shows the
// new state.
QWidget* DoctorApplyPage::statusCard() {
    const MedDoctor& d = AppSession::med().doctor;
    int icon = 59534;
    QString key = QStringLiteral("med.applyNone");
    std::function<QColor()> color = [] { return C::muted(); };
    // The status number counts only when isDoctor is set: status 2 without it still reads
    // med.applyNone. With it, 2 is approved, 3 is rejected, and other values, such as 0 or 1, are
    // shown as pending.
    if (d.isDoctor && d.status == 2) {
        icon = 59500, key = QStringLiteral("med.applyApproved"), color = [] { return C::success(); };
    } else if (d.isDoctor && d.status == 3) {
        icon = 58825, key = QStringLiteral("med.applyRejected"), color = [] { return C::danger(); };
    } else if (d.isDoctor) {
        icon = 59995, key = QStringLiteral("med.applyPending"), color = [] { return C::amber(); };
    }
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new GlyphBox(icon, 20, color));
    auto* text = new KitText(L::t(key), [color] { return T::semi(14, color()); });
    text->setObjectName(QStringLiteral("applyStatus"));
    row->addWidget(text, 1);
    col->addLayout(row);
    // A note of blanks only gets no line.
    if (!d.note.trimmed().isEmpty()) {
        auto* note =
            page_parts::ink(L::t(QStringLiteral("med.applyNote")) + QLatin1Char(' ') + d.note.trimmed(), 13);
        note->setObjectName(QStringLiteral("applyNote"));
        col->addWidget(note);
    }
    return new CoatCard(inner);
}

// The fields are first moved out of the old body to the page itself. A Qt parent deletes its
// children, so a field left inside would be lost with that body when it is thrown away.
void DoctorApplyPage::redraw() {
    // The fields keep what is typed; everything around them is made anew.
    for (Field* f : {name_, licence_, syndicate_}) f->setParent(this), f->hide();
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col, 12);
    col->addWidget(statusCard());
    col->addWidget(new HintText(QStringLiteral("med.applyHint"), [] { return T::reg(13, C::muted()); }));
    auto* form = new QWidget;
    auto* fcol = new QVBoxLayout(form);
    fcol->setContentsMargins(0, 0, 0, 0);
    fcol->setSpacing(10);
    fcol->addWidget(new Labeled(L::t(QStringLiteral("med.applyName")), name_));
    QStringList specialties;
    for (const QString& k : specialtyKeys()) specialties << L::t(k);
    // The handlers below can be called after the page is gone, so they hold this guarded pointer
    // and not `this`.
    QPointer<DoctorApplyPage> self(this);
    // Only the index is stored, with no redraw; the next redraw hands it to the new picker, which
    // keeps the choice.
    auto* picker = new Picker(specialties, specialty_, [self](int i) {
        if (self) self->specialty_ = i;
    });
    picker->setObjectName(QStringLiteral("applySpecialty"));
    fcol->addWidget(new Labeled(L::t(QStringLiteral("med.applySpecialty")), picker));
    fcol->addWidget(new Labeled(L::t(QStringLiteral("med.applyLicense")), licence_));
    fcol->addWidget(new Labeled(L::t(QStringLiteral("med.applySyndicate")), syndicate_));
    fcol->addWidget(page_parts::muted(L::t(QStringLiteral("med.applyCard")), 13));
    auto* buttons = new QHBoxLayout;
    // Both buttons lead to pick() and differ only in the flag passed on to the file picker. The
    // system dialog used by default ignores that flag.
    for (const bool photo : {true, false}) {
        auto* b = new Btn(L::t(photo ? QStringLiteral("med.cardPhoto") : QStringLiteral("med.cardFile")),
                          BtnKind::ghost);
        b->setObjectName(photo ? QStringLiteral("applyCardPhoto") : QStringLiteral("applyCardFile"));
        // While a request runs the button gets no handler, so a press does nothing.
        if (!busy_)
            b->setOnPressed([self, photo] {
                if (self) Uncaught::spawn(self->pick(photo));
            });
        buttons->addWidget(b, 1);
    }
    fcol->addLayout(buttons);
    const MedDoctor& d = AppSession::med().doctor;
    // A picture picked on this page takes precedence over the one on file. Its size is told in
    // whole KiB, rounded down: 250000 bytes give 244.
    const QString status = picture_ ? L::f(QStringLiteral("med.cardReady"), {picture_->size() / 1024})
                           : d.hasLicenseImage ? QStringLiteral("✓ ") + L::t(QStringLiteral("med.cardOnFile"))
                                               : L::t(QStringLiteral("med.cardNone"));
    auto* statusLine = page_parts::muted(status, 12);
    statusLine->setObjectName(QStringLiteral("applyCardStatus"));
    fcol->addWidget(statusLine);
    if (picture_) {
        QPixmap shown;
        // The format can be named because picture_ holds what card_picture::compress() made, which
        // is a JPEG.
        shown.loadFromData(*picture_, "JPEG");
        auto* preview = new QLabel;
        preview->setObjectName(QStringLiteral("applyCardPreview"));
        // The width follows from the height: a picture of 1600 by 1200 is shown at about 213 by
        // 160.
        preview->setPixmap(shown.scaledToHeight(160, Qt::SmoothTransformation));
        preview->setAlignment(Qt::AlignCenter);
        fcol->addWidget(preview);
    }
    // The fields were hidden explicitly at the top, and Qt does not show such a widget along with
    // its new parent, so they need their own show().
    for (Field* f : {name_, licence_, syndicate_}) f->setEnabled(!busy_), f->show();
    picker->setEnabled(!busy_);
    col->addWidget(new CoatCard(form));
    auto* sendBtn = new Btn(L::t(QStringLiteral("med.applySend")), BtnKind::primary);
    sendBtn->setObjectName(QStringLiteral("applySend"));
    sendBtn->setFullWidth(true);
    sendBtn->setHeight(46);
    if (!busy_)
        sendBtn->setOnPressed([self] {
            if (self) Uncaught::spawn(self->send());
        });
    col->addWidget(sendBtn);
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("applyBusy")));
    col->addStretch();
    setBody(area);
}

// Asks for a file, compresses it and takes the result over. An exception is kept in `failure` and
// told after the try block, because C++ does not allow co_await inside a catch handler.
QCoro::Task<> DoctorApplyPage::pick(bool photo) {
    QPointer<DoctorApplyPage> self(this);
    std::exception_ptr failure;
    std::optional<QByteArray> made;
    try {
        auto asking = pickFile_(this, photo);
        const std::optional<QString> path = co_await asking;
        // With the page gone or the choice cancelled there is no point in decoding, and `made`
        // stays empty.
        if (path && self) {
            // Shrunk and encoded on a worker: a phone photo takes a while to decode.
            auto compressing = card_picture::compress(*path);
            made = co_await compressing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    // A cancelled choice leaves the picture picked earlier in place.
    if (!made) co_return;
    // These two change together: the bytes feed the preview and the size line, the data URL is
    // what send() posts.
    picture_ = *made;
    pictureText_ = card_picture::dataUrl(*made);
    redraw();
}

// The checks run before the page goes busy, so a form that fails one stays open for correction,
// and a second call during a request returns at once.
QCoro::Task<> DoctorApplyPage::send() {
    if (busy_) co_return;
    QPointer<DoctorApplyPage> self(this);
    const QString n = name_->text().trimmed();
    const QString l = licence_->text().trimmed();
    // Lengths are taken after trimming, so blanks do not count: the name "Al" is refused and "Ali"
    // passes; the licence "7" is refused and "42" passes.
    if (n.size() < 3 || l.size() < 2) {
        auto telling = dialogs::alert(this, applyTitle(), L::t(QStringLiteral("med.applyNeed")));
        co_await telling;
        co_return;
    }
    // A picture the server already has is enough, so an application can be sent again without
    // picking a new one.
    if (!picture_ && !AppSession::med().doctor.hasLicenseImage) {
        auto telling = dialogs::alert(this, applyTitle(), L::t(QStringLiteral("med.applyNeedCard")));
        co_await telling;
        co_return;
    }
    if (AppSession::offline()) {
        auto telling = dialogs::alert(this, applyTitle(), L::t(QStringLiteral("med.applyOffline")));
        co_await telling;
        co_return;
    }
    // Set before the request is awaited, so that a second press meanwhile finds busy_ and leaves.
    setBusy(true);
    std::exception_ptr failure;
    Js reply;
    try {
        // pictureText_ is empty when no new picture was picked, which the check above allows only
        // with one on file. The specialty goes out as its label in the current language.
        auto sending = ApiClient::doctorApply(n, L::t(specialtyKeys()[specialty_]), l,
                                              syndicate_->text().trimmed(), pictureText_);
        reply = co_await sending;
        if (request_outcome::accepted(reply)) {
            // The essentials carry the doctor's record, so they are fetched again once the
            // application is accepted. This part touches the session and no member, so it may
            // finish after the page has closed.
            auto fetching = ApiClient::essentials();
            const Js essentials = co_await fetching;
            // A refused refresh keeps the essentials the session has.
            if (request_outcome::accepted(essentials)) AppSession::setMed(MedEssentials::fromJs(essentials));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // Freed before the alert, so the form behind it is already usable again.
        setBusy(false);
        // A lost connection is not presented as an error: the sync service is told, and the text
        // is the same as in the offline check above. Other failures are described under the error
        // title.
        const bool network = request_outcome::isNetwork(failure);
        if (network) SyncService::wentOffline();
        auto telling =
            dialogs::alert(this, network ? applyTitle() : L::t(QStringLiteral("error")),
                           network ? L::t(QStringLiteral("med.applyOffline")) : Crash::describe(failure));
        co_await telling;
        co_return;
    }
    if (!request_outcome::accepted(reply)) {
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")),
                                      request_outcome::refusalText(reply, QStringLiteral("svc.unexpected")));
        co_await telling;
        // The page stays busy until the alert is closed, and it may have been destroyed by then,
        // hence the second test.
        if (self) setBusy(false);
        co_return;
    }
    auto telling = dialogs::alert(this, applyTitle(), L::t(QStringLiteral("med.applySent")));
    co_await telling;
    if (!self) co_return;
    busy_ = false;
    // Another page may have come on top while the alert was open, and pop() would then hit the
    // wrong one. A page whose parent is not a Nav has nothing to pop.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
}
