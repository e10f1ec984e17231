/*
 * Shows a form as a small sheet of paper. The constructor lays out four empty labels, showForm()
 * fills them from the form and the session, and paintEvent() draws the white sheet and the rule
 * behind them. Nothing is watched for changes, so showForm() has to be called again whenever the
 * form, the language or the clinic's data changes.
 */
#include "ui/pages/consent/consent_preview.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// Starts from the theme's font and changes only the weight, so family and size stay those of the
// theme.
QLabel* previewLabel(const QString& key, double size, int weight) {
    auto* l = new QLabel;
    l->setObjectName(key);
    l->setWordWrap(true);
    QFont f = T::reg(size).font();
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    return l;
}

// Prefers the session's own doctor when it is marked as one and has a full name. Otherwise the
// first doctor of the list is used, by user name if the full name is empty; with no doctors the
// result is empty.
QString previewDoctor() {
    const MedEssentials& med = AppSession::med();
    if (med.doctor.isDoctor && !med.doctor.fullName.isEmpty()) return med.doctor.fullName;
    if (med.doctors.isEmpty()) return {};
    const MedDoctorItem& first = med.doctors.first();
    return first.fullName.isEmpty() ? first.userName : first.fullName;
}

}  // namespace

ConsentPreview::ConsentPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("consentPreview"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(8);
    clinic_ = previewLabel(QStringLiteral("previewClinic"), 11, 600);
    title_ = previewLabel(QStringLiteral("previewTitle"), 12.5, 700);
    title_->setAlignment(Qt::AlignHCenter);
    text_ = previewLabel(QStringLiteral("previewText"), 9.5, 400);
    // Set outright so that QLabel does not guess the format from the content. Text put into this
    // label must therefore be escaped first, as showForm() does.
    text_->setTextFormat(Qt::RichText);
    text_->setAlignment(Qt::AlignTop);
    lines_ = previewLabel(QStringLiteral("previewSigners"), 8.5, 400);
    // The sheet is painted white in every theme, so the ink is a fixed dark colour and not one
    // from the theme.
    for (QLabel* l : {clinic_, title_, text_, lines_}) l->setStyleSheet(QStringLiteral("color:#13231f"));
    col->addWidget(clinic_);
    col->addWidget(title_);
    // The text alone stretches, which pushes the signature lines to the foot of the sheet.
    col->addWidget(text_, 1);
    col->addWidget(lines_);
}

// The ratio is width over height, so the height is the width divided by it: 300 wide gives 424
// high, with the fraction dropped.
int ConsentPreview::heightForWidth(int w) const {
    return int(w / kSheetRatio);
}

// Language 1 is English and any other value gives Arabic. Doctor, clinic and date come from the
// session and the clock; the patient and the procedure are made up.
ConsentFill::Values ConsentPreview::sampleValues(int language) {
    const bool english = language == 1;
    ConsentFill::Values v;
    v.insert(QStringLiteral("name"),
             english ? QStringLiteral("Sample patient") : QStringLiteral("مريض للمثال"));
    v.insert(QStringLiteral("age"), english ? QStringLiteral("42 years") : QStringLiteral("42 سنة"));
    v.insert(QStringLiteral("sex"), QString());
    v.insert(QStringLiteral("id"), QStringLiteral("0102030405"));
    v.insert(QStringLiteral("file"), QStringLiteral("1"));
    v.insert(QStringLiteral("proc"), english ? QStringLiteral("the procedure") : QStringLiteral("الإجراء"));
    v.insert(QStringLiteral("doctor"), previewDoctor());
    v.insert(QStringLiteral("clinic"), AppSession::med().clinic.name);
    v.insert(QStringLiteral("date"), format::ymd(Clock::now()));
    return v;
}

// Gives the text with its markup, since QLabel returns what was set and not what is seen.
QString ConsentPreview::shownText() const {
    return text_->text();
}

void ConsentPreview::showForm(const ConsentForm& form, int language) {
    const bool english = language == 1;
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    const Qt::Alignment start = english ? Qt::AlignLeft : Qt::AlignRight;
    // The letterhead's own title comes first; the clinic's name is used only when that is empty.
    const QString head = AppSession::med().letterhead.clinic.title;
    clinic_->setText(head.isEmpty() ? AppSession::med().clinic.name : head);
    clinic_->setAlignment(start);
    title_->setText(english && !form.titleEn.isEmpty() ? form.titleEn : form.title);
    // Title and text fall back to the main language separately, each by its own test.
    const QString body = english && form.hasEnglish() ? form.textEn : form.text;
    QString rich;
    for (const auto& [part, value] : ConsentFill::runs(body, sampleValues(language))) {
        // Escaping must come before the line breaks are put in, or the break tags would be escaped
        // too and shown as text. Only filled-in values get the accent colour and the heavier
        // weight.
        QString escaped = part.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        rich += value ? QStringLiteral("<span style=\"font-weight:600;color:%1\">%2</span>")
                            .arg(C::accentDeep().name(), escaped)
                      : escaped;
    }
    text_->setText(QStringLiteral("<div style=\"line-height:160%\">") + rich + QStringLiteral("</div>"));
    text_->setAlignment(start | Qt::AlignTop);
    const QString lang = english ? QStringLiteral("en") : QStringLiteral("ar");
    // These words follow the form's language and not that of the interface, as they belong to the
    // sheet. The patient's line is there for every form.
    QStringList signers{L::tIn(lang, QStringLiteral("consent.patientSign"))};
    if (form.doctor) signers << L::tIn(lang, QStringLiteral("consent.doctorSign"));
    if (form.witness) signers << L::tIn(lang, QStringLiteral("consent.witnessSign"));
    lines_->setText(signers.join(QStringLiteral("        ")));
    lines_->setAlignment(Qt::AlignHCenter);
}

// The half-pixel inset keeps the one-pixel border inside the widget and sharp: at a width of 300
// it runs from 0.5 to 299.5.
void ConsentPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(C::line(), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The rule under the clinic's head.
    const int y = clinic_->geometry().bottom() + 4;
    // The rule lies in the layout's gap of 8 between head and title. A head from 18 with a height
    // of 20 ends at 37, so the rule is at 41 and the title starts at 46.
    p.setPen(QPen(C::accent(), 1.2));
    p.drawLine(QPointF(18, y), QPointF(width() - 18, y));
}
