/*
 * Shows a consent form to its signers, keeps what they enter, and turns it into the HTML that is
 * filed. The constructor makes the inks and text fields, then the bar, then the body, and last
 * starts init(), which brings the doctor's details and a kept signature later. The inks, fields
 * and flags such as guardian_ and read_ hold the state; the cards are views that build() can make
 * afresh. Changes reach the screen through refreshText(), remakePads() and refreshBar(). The label
 * and document() fill the same form text through values(), so they share one wording.
 */
#include "ui/pages/consent/consent_sign_page.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "net/device_ident.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "print/docs/documents.h"
#include "print/engine/print_font.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"

namespace {

constexpr int kSignInfoGlyph = 59534;  // "info"

QWidget* signCard(QWidget* content) {
    CoatCardOptions o;
    o.radius = 16;
    o.padding = QMargins(14, 12, 14, 14);
    return new CoatCard(content, o);
}

// The text as rich text for the label: every part escaped, the filled values marked.
QString signRichText(const QList<std::pair<QString, bool>>& runs) {
    QString out;
    for (const auto& [text, value] : runs) {
        QString escaped = text.toHtmlEscaped();
        // The order matters: escaping after this step would turn the break tags into visible text.
        // "A<B", a newline and "C" become "A&lt;B<br>C".
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // All three strings go into one arg() call, which replaces them in a single pass. With
        // chained calls, a typed value containing "%1" would be taken for a placeholder.
        if (value)
            out += QStringLiteral("<span style=\"font-weight:600;color:%1;background-color:%2\">%3</span>")
                       .arg(C::accentDeep().name(), C::accentSoft().name(), escaped);
        else
            out += escaped;
    }
    return QStringLiteral("<p style=\"line-height:190%;color:%1\">%2</p>").arg(C::ink().name(), out);
}

}  // namespace

ConsentSignPage::ConsentSignPage(MedPatient patient, ConsentForm form, std::optional<QString> visitId,
                                 QString doctorUser, QWidget* parent)
    : PageFrame(parent),
      patient_(std::move(patient)),
      form_(std::move(form)),
      visitId_(std::move(visitId)),
      doctorUser_(std::move(doctorUser)),
      patientInk_(new SignatureController(this)),
      doctorInk_(new SignatureController(this)),
      witnessInk_(new SignatureController(this)) {
    setObjectName(QStringLiteral("consentSignPage"));
    // Only the starting choice; the switch in textCard() can change it when the form has English
    // text.
    language_ = consent_rules::startLanguage(form_, L::isRtl());
    // The fields are made once, before build() places them in cards, so typed text outlasts any
    // rebuild.
    proc_ = new Field(QString());
    proc_->setObjectName(QStringLiteral("consentProc"));
    guardianName_ = new Field(QString());
    guardianName_->setObjectName(QStringLiteral("consentGuardianName"));
    guardianRel_ = new Field(QString());
    guardianRel_->setObjectName(QStringLiteral("consentGuardianRel"));
    witnessName_ = new Field(QString());
    witnessName_->setObjectName(QStringLiteral("consentWitnessName"));
    hintFields();
    // The signers read the final wording: the text follows every keystroke that fills it.
    connect(proc_, &Field::changed, this, [this] {
        refreshText();
        refreshBar();
    });
    connect(guardianName_, &Field::changed, this, [this] {
        // The typed name is the hint of the signer's pad, so the pads are made again to show it.
        remakePads();
        refreshBar();
    });
    connect(witnessName_, &Field::changed, this, [this] {
        remakePads();
        refreshBar();
    });
    // The bar must exist before build(), whose closing refreshBar() does nothing while save_ is
    // null.
    setFooter(bottomBar());
    build();
    // Started last because init() updates the text, pads and bar that build() has just made.
    Uncaught::spawn(init());
}

QString ConsentSignPage::filledText() const {
    return ConsentFill::fill(consent_rules::textIn(form_, language_), values(Clock::now()));
}

// Until init() finishes, the doctor's name is empty here, and the text is filled again when it
// arrives. The time is a parameter so that a saved document can use one fixed moment throughout.
ConsentFill::Values ConsentSignPage::values(const QDateTime& at) const {
    return ConsentFill::valuesFor(patient_, at, doctor_ ? doctor_->name : QString(), language_,
                                  proc_->text().trimmed());
}

// Gathers the current state afresh on each call, and the rules decide what is lacking. save() asks
// again through here, so the bar and the save follow the same rules.
QStringList ConsentSignPage::missing() const {
    consent_rules::SignProgress p;
    p.procedure = proc_->text();
    p.guardianSigns = guardian_;
    p.guardianName = guardianName_->text();
    p.read = read_;
    p.patientSigned = !patientInk_->isEmpty();
    p.doctorSigned = !doctorInk_->isEmpty();
    p.witnessName = witnessName_->text();
    p.witnessSigned = !witnessInk_->isEmpty();
    return consent_rules::missing(form_, p);
}

// Called on a change of signing language as well as from build(), because title() depends on
// language_.
void ConsentSignPage::placeHeader() {
    QStringList facts{patient_.Name};
    if (patient_.BirthDate) facts << MedText::age(patient_.BirthDate->date());
    // A file number of 0 is left out, while 27 is shown after its label; an absent birth date
    // likewise leaves out the age.
    if (patient_.FileNo > 0)
        facts << L::t(QStringLiteral("consent.fileNo")) + QLatin1Char(' ') + QString::number(patient_.FileNo);
    setHeader(new ClinicHeader(title(), format::joinDot(facts)));
}

// Runs at construction and again on each language change. It replaces every card and with them the
// pointers to labels, slots and rows, so nothing may hold on to those across a call.
void ConsentSignPage::build() {
    placeHeader();

    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("consentScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    columns_->setContentsMargins(14, 14, 14, 18);
    columns_->setSpacing(16);

    auto* left = new QWidget;
    auto* leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    leftCol->setSpacing(12);
    // The procedure card appears if the form asks for it or if either text names it, whichever
    // language is showing.
    if (consent_rules::needsProcedure(form_)) leftCol->addWidget(procedureCard());
    leftCol->addWidget(textCard());
    leftCol->addWidget(guardianCard());
    leftCol->addStretch();
    columns_->addWidget(left, 1);
    columns_->addWidget(padCards(), 1);
    area->setWidget(inner);
    setBody(area);
    // The new layout starts as a single column, so the current width has to be applied here
    // without waiting for a resize.
    placeColumns();
    // The label is created empty, and this gives it its text.
    refreshText();
    refreshBar();
}

QWidget* ConsentSignPage::procedureCard() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(page_parts::ink(L::t(QStringLiteral("consent.proc")) + QStringLiteral(" · ") +
                                       L::t(QStringLiteral("consent.procHint")),
                                   14, 600));
    col->addWidget(proc_);
    return signCard(w);
}

QWidget* ConsentSignPage::textCard() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Without English text there is nothing to choose between, so the switch is left out.
    if (form_.hasEnglish()) {
        auto* row = new QHBoxLayout;
        row->addWidget(page_parts::muted(L::t(QStringLiteral("consent.lang")), 13), 1);
        // The positions in the switch are the language codes themselves, 0 for Arabic and 1 for
        // English, so their order must not change.
        row->addWidget(new BandSeg(
            {L::t(QStringLiteral("consent.langAr")), L::t(QStringLiteral("consent.langEn"))}, language_,
            [this](int i) { setLanguage(i); },
            {QStringLiteral("consentLangAr"), QStringLiteral("consentLangEn")}, true));
        col->addLayout(row);
    }
    title_ = new KitText(title(), [] { return T::bold(17); });
    title_->setObjectName(QStringLiteral("consentTitle"));
    col->addWidget(title_);
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("consentText"));
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    col->addWidget(text_);
    col->addWidget(new IconLine(kSignInfoGlyph, L::t(QStringLiteral("consent.fromSettings")), C::muted, 12));
    return signCard(w);
}

// Holds the guardian switch, the guardian's two fields and the box confirming that the text was
// read. The switch and the box take their state from guardian_ and read_, so a rebuild shows them
// as they were.
QWidget* ConsentSignPage::guardianCard() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(page_parts::switchTile(
        L::t(QStringLiteral("consent.guardian")), L::t(QStringLiteral("consent.guardianHint")), guardian_,
        true, QStringLiteral("consentGuardian"), [this](bool on) { setGuardian(on); }));
    // The fields sit in a widget of their own so that setGuardian() can hide both at once; hiding
    // leaves what was typed in them.
    guardianRow_ = new QWidget;
    auto* row = new QHBoxLayout(guardianRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(guardianName_, 3);
    row->addWidget(guardianRel_, 2);
    guardianRow_->setVisible(guardian_);
    col->addWidget(guardianRow_);
    auto* read = new QCheckBox(L::t(QStringLiteral("consent.read")));
    read->setObjectName(QStringLiteral("consentRead"));
    read->setChecked(read_);
    connect(read, &QCheckBox::toggled, this, [this](bool on) {
        read_ = on;
        refreshBar();
    });
    col->addWidget(read);
    return signCard(w);
}

void ConsentSignPage::refreshText() {
    if (!text_) return;
    // The reading direction follows the form's language, not the interface's, so an English
    // consent is laid out left to right even inside an Arabic interface.
    const bool english = language_ == 1;
    text_->setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    text_->setAlignment(english ? Qt::AlignLeft : Qt::AlignRight);
    QFont f = T::reg(15.5).font();
    text_->setFont(f);
    // runs() keeps filled values apart from the fixed wording, which lets signRichText() highlight
    // them; filledText() gives the plain form from the same inputs.
    text_->setText(
        signRichText(ConsentFill::runs(consent_rules::textIn(form_, language_), values(Clock::now()))));
    title_->setText(title());
    title_->setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
}

// The header, title and text depend on the signing language. The pads and the bar use the
// interface's language, so they are left alone.
void ConsentSignPage::setLanguage(int language) {
    if (language == language_) return;
    language_ = language;
    placeHeader();
    refreshText();
}

// The guardian signs in the patient's place with the same patientInk_; only the card's title and
// the pad's hint change. The bar is refreshed because the guardian's name counts towards what is
// missing.
void ConsentSignPage::setGuardian(bool on) {
    guardian_ = on;
    guardianRow_->setVisible(on);
    remakePads();
    refreshBar();
}

void ConsentSignPage::placeColumns() {
    if (!columns_) return;
    // At 899 pixels the two halves are stacked, and from 900 on they stand side by side.
    const bool wide = width() >= kWideFrom;
    columns_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ConsentSignPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    placeColumns();
}

void ConsentSignPage::hintFields() {
    guardianName_->setHint(L::t(QStringLiteral("consent.guardianName")));
    guardianRel_->setHint(L::t(QStringLiteral("consent.guardianRel")));
    witnessName_->setHint(L::t(QStringLiteral("consent.witnessName")));
}

void ConsentSignPage::changeEvent(QEvent* e) {
    // A language change can arrive before build() has run, and columns_ is still null then.
    if (e->type() == QEvent::LanguageChange && columns_) {
        // The ink and the typed texts live outside the widgets, so the page is built again around them.
        for (Field* f : {proc_, guardianName_, guardianRel_, witnessName_}) f->setParent(nullptr);
        // The fields are not made again, so their hints have to be translated separately.
        hintFields();
        build();
    }
    PageFrame::changeEvent(e);
}

// Brings in what has to be waited for, while the page is already usable. The doctor is shown first
// and the kept signature after that, because the signature depends on the checks in between.
QCoro::Task<> ConsentSignPage::init() {
    QPointer<ConsentSignPage> self(this);
    QCoro::Task<ConsentDoctor> resolving = ConsentDoctor::resolve(doctorUser_, patient_.Id);
    const ConsentDoctor doctor = co_await resolving;
    QString kept;
    // A stored signature is read only when the logged-in user is the doctor of this consent; for
    // anyone else `kept` stays empty. Only the user name is lowered, so doctor.user must already
    // be in lower case to match.
    if (doctor.user == AppSession::userName().toLower()) {
        QCoro::Task<QString> reading = ConsentForms::signature();
        kept = co_await reading;
    }
    // The page may have been closed during the waits; up to here only locals were written, and
    // members are touched only after this check.
    if (!self) co_return;
    doctor_ = doctor;
    // The doctor's name fills the text and the doctor's box.
    refreshText();
    remakePads();
    refreshBar();
    // A drawing already begun is the doctor's signature for this consent: the kept one never
    // replaces it.
    if (!doctorInk_->isEmpty() || !doctorInk_->strokes().isEmpty()) co_return;
    const std::optional<QByteArray> png = SignatureController::pngOfDataUri(kept);
    if (!png) co_return;
    doctorInk_->showImage(*png);
    // Set before remakePads(), which reads it to name the pad's image and to hide the keep box.
    keptShown_ = true;
    remakePads();
    refreshBar();
}

// Builds the HTML from the page's current state plus the drawings given. fileConsent() uses the
// one result for both the PDF and the printout.
QString ConsentSignPage::document(const QDateTime& at, const QString& patientPng, const QString& doctorPng,
                                  const QString& witnessPng) const {
    documents::ConsentInput in;
    in.time = at;
    in.title = title();
    // Filled for `at`, not for the present moment, so the date in the text agrees with in.time.
    in.text = ConsentFill::fill(consent_rules::textIn(form_, language_), values(at));
    in.language = language_;
    in.patientName = patient_.Name;
    in.patientSignature = patientPng;
    // Names typed before the guardian switch was turned off stay in the fields, and this test
    // keeps them out of the document.
    if (guardian_) {
        in.guardianName = guardianName_->text().trimmed();
        in.guardianRelation = guardianRel_->text().trimmed();
    }
    in.procedure = proc_->text().trimmed();
    if (form_.doctor && doctor_) {
        in.doctorName = doctor_->name;
        in.doctorLicense = doctor_->license;
        in.doctorSignature = doctorPng;
    }
    // The doctor's user is recorded even if the form asks for no doctor's signature, unlike the
    // name and licence above.
    in.doctorUser = doctor_ ? doctor_->user : QString();
    if (form_.witness) {
        in.witnessName = witnessName_->text().trimmed();
        in.witnessSignature = witnessPng;
    }
    in.deviceName = DeviceIdent::deviceName();
    return PrintFont::apply(documents::consentHtml(in, patient_));
}
