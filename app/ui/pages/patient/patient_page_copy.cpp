// PatientPage: newer copies of the file stored elsewhere (another desk's change pulled, another
// screen's save) while the page is open.
#include <QStringList>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/store/med_store.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/parts/newer_copy_bar.h"
#include "ui/parts/record_watch.h"
#include "ui/parts/stored_copies.h"

// Keeps the open form in step with the stored file. The watch reports a newer copy to onNewerCopy,
// which compares the form's print with the one copyShown took last: if they are equal, the copy is
// read in at once, otherwise the bar offers it and reads it in when used. followCopies has to run
// before copyShown, which uses both the watch and the bar it creates.
void PatientPage::followCopies() {
    watch_ = new RecordWatch(stored_copies::patient([this] { return patient_.Id; }), this);
    connect(watch_, &RecordWatch::newer, this, &PatientPage::onNewerCopy);
    QPointer<PatientPage> self(this);
    newer_ = new NewerCopyBar([self] {
        if (self) Uncaught::spawn(self->takeStoredCopy());
    });
    setNotice(newer_);
}

// Two equal prints mean an unedited form, so an input left out of this list would be overwritten
// by a newer copy without notice. The separator keeps neighbours apart: "ab", "c" and "a", "bc"
// give different prints.
QString PatientPage::formPrint() const {
    QStringList parts{name_,
                      nameEn_,
                      father_,
                      mother_,
                      phone_,
                      phone2_,
                      city_,
                      address_,
                      relation_,
                      notes_,
                      QString::number(gender_),
                      QString::number(countryIx_),
                      QString::number(bloodIx_),
                      region_.value_or(QStringLiteral("-")),
                      QString::number(hasBirth_),
                      QString::number(deceased_),
                      birth_.toString(Qt::ISODate),
                      guardianId_.value_or(QStringLiteral("-"))};
    for (const PatientIdRow& row : ids_)
        parts << QString::number(row.countryIx) + QLatin1Char('/') + QString::number(row.typeIx) +
                     QLatin1Char('/') + row.number;
    for (const MedSafetyItem& item : safety_)
        parts << QString::number(item.Kind) + QLatin1Char('/') + item.Code + QLatin1Char('/') + item.Text;
    for (const InsCover& cover : covers_) parts << QString::fromStdString(cover.toJson().dump());
    return parts.join(QChar(0x1F));
}

// Call this whenever the fields and the stored file agree, since the print taken here is what
// later edits are measured against.
void PatientPage::copyShown(bool saved) {
    filled_ = formPrint();
    newer_->clear();
    if (!stored()) return;
    // What the store made of the page's own save (its stamps, the documents as kept) is read back.
    if (saved)
        Uncaught::spawn(watch_->retake());
    else
        watch_->take(RecordCopy::of(patient_));
}

void PatientPage::onNewerCopy() {
    // A save under way writes over what came; what it stores is the page's own.
    if (saving_ || linking_ || loading_) return;
    if (formPrint() == filled_)
        Uncaught::spawn(takeStoredCopy());
    else
        newer_->announce();
}

QCoro::Task<> PatientPage::takeStoredCopy() {
    if (!stored()) co_return;
    QPointer<PatientPage> self(this);
    auto reading = MedStore::get(patient_.Id);
    std::optional<MedPatient> found = co_await reading;
    // During the read the page may have closed, the file may have gone or a save may have started;
    // the form is then left as it is.
    if (!self || !found || saving_ || linking_) co_return;
    std::optional<QCoro::Task<std::optional<MedPatient>>> readingGuardian;
    if (found->GuardianId) readingGuardian.emplace(MedStore::get(*found->GuardianId));
    QString guardianName = L::t(QStringLiteral("med.noGuardian"));
    if (readingGuardian) {
        const std::optional<MedPatient> guardian = co_await *readingGuardian;
        if (!self) co_return;
        if (guardian) guardianName = guardian->Name;
    }
    // No co_await follows, so the fields, the guardian's name and the print change in one go.
    patient_ = std::move(*found);
    fill(patient_);
    if (patient_.Idents.isEmpty()) addBlankIdRow();
    guardianName_ = guardianName;
    rebuild();
    copyShown();
}
