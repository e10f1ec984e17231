/*
 * Keeps one letterhead draft in the text fields and in who_, logo_ and topMm_, for the clinic or
 * for one doctor. compose() makes the controls, fill() loads the draft from the session's stored
 * letterhead, and rebuild() brings the controls in line with the draft. A change to who_, logo_,
 * topMm_ or busy_ needs a rebuild() after it, or the controls show the old state. The preview
 * hands draft() to the print page; saving sends saveObject(), then reloads the session and fills
 * the form again.
 */
#include "ui/pages/letterhead/letterhead_editor.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/async/on_worker.h"
#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "session/sign_in.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/letterhead/logo_data_url.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/request_outcome.h"

namespace {

// One chooser is shared by all editors. It starts as an empty std::function, which tests false,
// and pickLogo() then falls back to the system's open dialog.
LetterheadEditor::LogoChooser& letterheadChooser() {
    static LetterheadEditor::LogoChooser chooser;
    return chooser;
}

// The text is looked up once, here, so a label keeps its language until compose() makes a new one.
KitText* letterheadLabel(const QString& key) {
    return new KitText(L::t(key), [] { return T::semi(13, C::ink()); });
}

// `key` becomes the object name and `label` the hint. A multi-line field takes up to 600
// characters, starts three lines high and has no line limit; a single-line one takes 120
// characters.
Field* letterheadField(const QString& key, const QString& label, bool ltr, bool multi) {
    FieldOptions o;
    o.hint = label;
    o.ltr = ltr;
    o.maxLength = multi ? 600 : 120;
    if (multi) {
        o.maxLines = std::nullopt;
        o.minLines = 3;
    }
    auto* f = new Field(QString(), o);
    f->setObjectName(key);
    return f;
}

}  // namespace

// The order matters: compose() adds its content to the outer layout made here, and fill() writes
// into the controls compose() makes.
LetterheadEditor::LetterheadEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("letterheadEditor"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    compose();
    fill();
}

// Builds a whole new tree of controls and only then swaps it for the old one. The member pointers
// move to the new controls on the way, so a caller that wants the old texts must read them first.
// The new controls start empty and the pickers at index 0; fill() or rebuild() must follow.
void LetterheadEditor::compose() {
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    column_->addWidget(new HintText(QStringLiteral("lh.hint"), [] { return T::reg(12.5, C::muted()); }));

    column_->addWidget(letterheadLabel(QStringLiteral("lh.who")));
    // Item 0 is the clinic and item i is doctor i - 1 of the session's list, the numbering who_
    // uses. A doctor with a blank full name is listed by user name.
    whoItems_ = {L::t(QStringLiteral("lh.clinic"))};
    for (const MedDoctorItem& d : AppSession::med().doctors)
        whoItems_.append(d.fullName.trimmed().isEmpty() ? d.userName : d.fullName);
    whoPicker_ = new Picker(whoItems_, 0, [this](int i) { choose(i); });
    whoPicker_->setObjectName(QStringLiteral("lhWho"));
    column_->addWidget(whoPicker_);
    docHint_ = new HintText(QStringLiteral("lh.docHint"), [] { return T::reg(12.5, C::muted()); });
    column_->addWidget(docHint_);

    title_ = letterheadField(QStringLiteral("lhTitle"), L::t(QStringLiteral("lh.titleF")), false, false);
    lines_ = letterheadField(QStringLiteral("lhLines"), L::t(QStringLiteral("lh.lines")), false, true);
    titleEn_ = letterheadField(QStringLiteral("lhTitleEn"), L::t(QStringLiteral("lh.titleF")), true, false);
    linesEn_ = letterheadField(QStringLiteral("lhLinesEn"), L::t(QStringLiteral("lh.lines")), true, true);
    const auto card = [](const QString& headKey, Field* a, Field* b) {
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        col->addWidget(letterheadLabel(headKey));
        col->addWidget(a);
        col->addWidget(b);
        return new CoatCard(inner, CoatCardOptions{});
    };
    column_->addWidget(card(QStringLiteral("lh.ar"), title_, lines_));
    column_->addWidget(card(QStringLiteral("lh.en"), titleEn_, linesEn_));

    // Logo and paper belong to the clinic's head alone, so they share one parent that rebuild()
    // can hide in a single step when a doctor is chosen.
    clinicOnly_ = new QWidget;
    auto* clinicCol = new QVBoxLayout(clinicOnly_);
    clinicCol->setContentsMargins(0, 0, 0, 0);
    clinicCol->setSpacing(8);
    clinicCol->addWidget(letterheadLabel(QStringLiteral("lh.logo")));
    auto* logoRow = new QHBoxLayout;
    thumb_ = new QLabel;
    thumb_->setObjectName(QStringLiteral("lhThumb"));
    logoRow->addWidget(thumb_);
    // The button handlers hold a guarded pointer, so a press handled after the form is gone does
    // nothing.
    QPointer<LetterheadEditor> self(this);
    pick_ = new Btn(L::t(QStringLiteral("lh.logoPick")), BtnKind::ghost);
    pick_->setObjectName(QStringLiteral("lhLogoPick"));
    pick_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->pickLogo());
    });
    remove_ = new Btn(L::t(QStringLiteral("lh.logoRemove")), BtnKind::plain);
    remove_->setObjectName(QStringLiteral("lhLogoRemove"));
    remove_->setOnPressed([self] {
        if (self) self->removeLogo();
    });
    logoRow->addWidget(pick_);
    logoRow->addWidget(remove_);
    logoRow->addStretch();
    clinicCol->addLayout(logoRow);
    clinicCol->addWidget(letterheadLabel(QStringLiteral("lh.paper")));
    // One item per entry of topMargins(), in the same order: the picker's index is the index into
    // that list.
    paperItems_.clear();
    for (int mm : topMargins())
        paperItems_.append(mm == 0 ? L::t(QStringLiteral("lh.paperPlain"))
                                   : L::f(QStringLiteral("lh.paperPre"), {mm}));
    paperPicker_ = new Picker(paperItems_, 0, [this](int i) { setTopMm(topMargins().value(i, 0)); });
    paperPicker_->setObjectName(QStringLiteral("lhPaper"));
    clinicCol->addWidget(paperPicker_);
    column_->addWidget(clinicOnly_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    previewBtn_ = new Btn(L::t(QStringLiteral("lh.preview")), BtnKind::ghost);
    previewBtn_->setObjectName(QStringLiteral("lhPreview"));
    previewBtn_->setFullWidth(true);
    previewBtn_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->preview());
    });
    saveBtn_ = new Btn(L::t(QStringLiteral("lh.save")), BtnKind::primary);
    saveBtn_->setObjectName(QStringLiteral("lhSave"));
    saveBtn_->setFullWidth(true);
    saveBtn_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->save());
    });
    buttons->addWidget(previewBtn_, 1);
    buttons->addWidget(saveBtn_, 1);
    column_->addLayout(buttons);
    column_->addStretch();

    // The constructor installed a QVBoxLayout, so the cast holds. On the first call content_ is
    // still null and there is nothing to replace.
    auto* box = static_cast<QVBoxLayout*>(layout());
    if (content_) {
        box->removeWidget(content_);
        content_->hide();
        // A language change may come from inside one of the old controls: free them afterwards.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    box->addWidget(content_);
}

// The texts are copied as typed, untrimmed, before compose() points the fields at new, empty
// controls. The choice, logo and margin live in members that compose() leaves alone.
void LetterheadEditor::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange) return;
    // The texts are made in the new language; what was typed, chosen and picked stays.
    const MedHead typed{title_->text(), lines_->text(), titleEn_->text(), linesEn_->text()};
    compose();
    title_->setText(typed.title);
    lines_->setText(typed.lines);
    titleEn_->setText(typed.titleEn);
    linesEn_->setText(typed.linesEn);
    // This must be rebuild() and not fill(): fill() would put the stored letterhead over the typed
    // text and clear logoChanged_.
    rebuild();
}

void LetterheadEditor::setLogoChooser(LogoChooser chooser) {
    letterheadChooser() = std::move(chooser);
}

// The order is also the order of the paper picker's items. The list must keep 0, since setTopMm()
// and fill() fall back to it for a margin that is not offered.
const QList<int>& LetterheadEditor::topMargins() {
    static const QList<int> margins{0, 20, 25, 30, 35, 40, 45, 50, 60};
    return margins;
}

// The user name behind who_, or an empty string for the clinic and for an index past the end of
// the doctors' list. With who_ = 2 it is doctors[1].
QString LetterheadEditor::whoUser() const {
    const auto& doctors = AppSession::med().doctors;
    return who_ >= 1 && who_ <= doctors.size() ? doctors[who_ - 1].userName : QString();
}

// Switching reloads the form from the session, so text, logo and margin not yet saved are dropped.
void LetterheadEditor::choose(int who) {
    who_ = who;
    fill();
}

// Loads the stored head of the current choice. Doctors' heads are found by lower-case user name; a
// doctor without an entry gets empty fields, not the clinic's texts. Logo and margin come from the
// clinic's letterhead whichever head is shown.
void LetterheadEditor::fill() {
    const MedLetterhead& lh = AppSession::med().letterhead;
    MedHead head = lh.clinic;
    if (who_ > 0) {
        head = MedHead{};
        const QString key = whoUser().toLower();
        for (const auto& entry : lh.doctors)
            if (entry.first == key) head = entry.second;
    }
    title_->setText(head.title);
    lines_->setText(head.lines);
    titleEn_->setText(head.titleEn);
    linesEn_->setText(head.linesEn);
    logo_ = lh.logo;
    // A stored margin that is not offered, such as 28, counts as 0, so topMm_ always has an index
    // in the picker.
    topMm_ = topMargins().contains(lh.topMm) ? lh.topMm : 0;
    // The logo now equals the stored one, so the next save need not send it.
    logoChanged_ = false;
    rebuild();
}

void LetterheadEditor::setTopMm(int mm) {
    topMm_ = topMargins().contains(mm) ? mm : 0;
    rebuild();
}

// The empty logo is marked as a change, so that a clinic save sends an empty string; without the
// mark the field would be left out.
void LetterheadEditor::removeLogo() {
    logo_.clear();
    logoChanged_ = true;
    rebuild();
}

// Sets visibility, picker positions and enabled state from the members. It does not touch the text
// fields, so it can run at any time without losing what was typed.
void LetterheadEditor::rebuild() {
    docHint_->setVisible(who_ > 0);
    clinicOnly_->setVisible(who_ == 0);
    whoPicker_->setState(whoItems_, who_);
    // topMm_ is held to the offered values, so the index is found: 35 gives 4.
    paperPicker_->setState(paperItems_, static_cast<int>(topMargins().indexOf(topMm_)));
    remove_->setVisible(!logo_.isEmpty());
    pick_->setEnabled(!busy_);
    remove_->setEnabled(!busy_);
    previewBtn_->setEnabled(!busy_);
    saveBtn_->setEnabled(!busy_);
    showThumb();
}

// Decodes the logo from its data URL and scales it to fit 120 × 48 with its proportions kept: 600
// × 300 becomes 96 × 48, and a smaller picture is enlarged. An empty logo or one that does not
// decode hides the label.
void LetterheadEditor::showThumb() {
    QPixmap picture;
    if (logo_.startsWith(QLatin1String("data:image/"))) {
        const qsizetype comma = logo_.indexOf(QLatin1Char(','));
        const QByteArray bytes = QByteArray::fromBase64(logo_.mid(comma + 1).toLatin1());
        // A stored logo that does not decode shows nothing; the form stays usable to replace it.
        QImage image;
        if (comma > 0 && image.loadFromData(bytes))
            picture =
                QPixmap::fromImage(image.scaled(120, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    thumb_->setPixmap(picture);
    thumb_->setVisible(!picture.isNull());
}

// Fields holding nothing but white space come out empty, which lets draft() treat such a head as
// no head.
MedHead LetterheadEditor::draftHead() const {
    return MedHead{title_->text().trimmed(), lines_->text().trimmed(), titleEn_->text().trimmed(),
                   linesEn_->text().trimmed()};
}

// The session's letterhead with the form's values laid over it, returned as a copy, so the session
// is unchanged. For the clinic only its head, logo and margin differ, and the doctors' heads pass
// through.
MedLetterhead LetterheadEditor::draft() const {
    MedLetterhead lh = AppSession::med().letterhead;
    lh.logo = logo_;
    lh.topMm = topMm_;
    const MedHead head = draftHead();
    if (who_ == 0) {
        lh.clinic = head;
        return lh;
    }
    // The chosen doctor's old entry is left out and the new one goes to the end, so there is one
    // entry per key. An empty head adds none, which leaves the doctor without a head of their own.
    const QString key = whoUser().toLower();
    QList<QPair<QString, MedHead>> doctors;
    for (const auto& entry : lh.doctors)
        if (entry.first != key) doctors.append(entry);
    if (!head.isEmpty()) doctors.append({key, head});
    lh.doctors = doctors;
    return lh;
}

// An empty "who" means the clinic. The margin goes only with the clinic's head, and a doctor's
// save carries neither margin nor logo.
OJson LetterheadEditor::saveObject() const {
    const MedHead head = draftHead();
    OJson o{{"who", whoUser().toStdString()},
            {"title", head.title.toStdString()},
            {"lines", head.lines.toStdString()},
            {"titleEn", head.titleEn.toStdString()},
            {"linesEn", head.linesEn.toStdString()}};
    if (who_ == 0) {
        o["topMm"] = topMm_;
        // The logo is sent only after a pick or a removal. An absent field thus means no change
        // here, and an empty string a removed logo.
        if (logoChanged_) o["logo"] = logo_.toStdString();
    }
    return o;
}

MedPatient LetterheadEditor::samplePatient() {
    MedPatient p;
    p.Name = L::t(QStringLiteral("lh.samplePatient"));
    p.FileNo = 1024;
    p.Gender = 1;
    p.BirthDate = QDateTime(QDate(1985, 4, 12), QTime(0, 0));
    return p;
}

// A made-up visit dated now, with one diagnosis and one drug line. Its doctor is the chosen one,
// or the signed-in user while the clinic is chosen.
MedVisit LetterheadEditor::sampleVisit() const {
    MedVisit v;
    v.VisitDate = Clock::now();
    if (who_ > 0) {
        const MedDoctorItem& d = AppSession::med().doctors[who_ - 1];
        v.DoctorUser = d.userName;
        v.DoctorName = d.fullName;
    } else {
        v.DoctorUser = AppSession::userName();
        v.DoctorName = AppSession::med().doctor.fullName;
    }
    MedDx dx;
    dx.Code = QStringLiteral("J02.9");
    dx.Text = L::t(QStringLiteral("lh.sampleDx"));
    dx.IsPrimary = true;
    v.Dx = {dx};
    MedRxLine line;
    line.Drug = QStringLiteral("Amoxicillin");
    line.Form = L::t(QStringLiteral("lh.sampleForm"));
    line.Strength = QStringLiteral("500 mg");
    line.Dose = QStringLiteral("1");
    line.Frequency = QStringLiteral("3×");
    line.Duration = QStringLiteral("7");
    v.Rx = MedRx(QString(), QString(), QString(), {line});
    return v;
}

// The sample and the draft are made before the page opens, so an open preview does not follow
// later edits to the form.
QCoro::Task<> LetterheadEditor::preview() {
    // The draft goes to the document itself: the session keeps its own letterhead throughout, so a
    // reload meanwhile is kept and no other print carries the draft.
    auto showing = dialogs::push(this, PrintPage::rx(samplePatient(), sampleVisit(), draft()));
    co_await showing;
}

QCoro::Task<> LetterheadEditor::pickLogo() {
    const QString path =
        letterheadChooser()
            ? letterheadChooser()(this)
            : QFileDialog::getOpenFileName(this, L::t(QStringLiteral("lh.logo")), QString(),
                                           QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    // An empty path means the user cancelled, and the current logo stays.
    if (path.isEmpty()) co_return;
    QFile file(path);
    // The exception leaves through the task, to whoever awaits or spawned it; the draft is
    // unchanged.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the image file cannot be read");
    auto using_ = useLogoBytes(file.readAll());
    co_await using_;
}

// Decoding and encoding can be slow, so they run off the interface thread, and the result is
// stored after the wait. Bytes that give no usable logo bring up an alert and leave logo_ and
// logoChanged_ as they were.
QCoro::Task<> LetterheadEditor::useLogoBytes(QByteArray bytes) {
    QPointer<LetterheadEditor> self(this);
    // The lambda holds its own copy of the bytes, so the worker depends on nothing that belongs to
    // the form.
    QCoro::Task<std::optional<QString>> working =
        onWorker([bytes] { return letterhead_logo::logoDataUrl(bytes); });
    const std::optional<QString> url = co_await working;
    // The form may have been destroyed during the work; no member may be touched before this test.
    if (!self) co_return;
    if (!url) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("lh.logo")), L::t(QStringLiteral("lh.logoBad")));
        co_await telling;
        co_return;
    }
    logo_ = *url;
    logoChanged_ = true;
    rebuild();
}

// Sends the head, reloads the session, then refills the form and reports the outcome in one alert.
// The busy_ test turns away a second save while one is running.
QCoro::Task<> LetterheadEditor::save() {
    if (busy_) co_return;
    QPointer<LetterheadEditor> self(this);
    // busy_ is set before the first wait, and rebuild() disables the buttons. The body is built
    // once from the form as it stands now, so typing during the request does not alter what is
    // sent.
    busy_ = true;
    rebuild();
    const QString body = QString::fromStdString(saveObject().dump());
    // C++ does not allow co_await inside a catch handler, so the exception is kept and told after
    // the try block.
    std::exception_ptr failure;
    bool ok = false;
    QString refusal;
    try {
        auto sending = ApiClient::letterheadSave(body);
        const Js reply = co_await sending;
        ok = request_outcome::accepted(reply);
        if (ok) {
            // fill() reads the session, so the session must hold the saved letterhead before the
            // form is filled again.
            auto reloading = SignIn::loadEssentials();
            co_await reloading;
        } else {
            refusal = request_outcome::refusalText(reply, QStringLiteral("error"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    busy_ = false;
    // After a refusal fill() is skipped and the typed text stays for another try. rebuild() runs
    // in either case, to enable the buttons again.
    if (ok) fill();
    rebuild();
    // The failure is tested first: ok is already true when the reload throws after an accepted
    // save.
    const QString text = failure ? request_outcome::failureText(failure, QStringLiteral("lh.online"))
                         : ok    ? L::t(QStringLiteral("lh.saved"))
                                 : refusal;
    auto telling = dialogs::alert(this, L::t(QStringLiteral("lh.title")), text);
    co_await telling;
}
