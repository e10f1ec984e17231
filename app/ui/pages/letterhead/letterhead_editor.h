#pragma once
// The letterhead form: the clinic's head (with its logo and paper) and each doctor's own head, a preview
// on a sample prescription with the draft, and the save to the clinic server.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"

class Btn;
class Field;
class Picker;
class QLabel;
class QVBoxLayout;

class NUV_APP_EXPORT LetterheadEditor : public QWidget {
    Q_OBJECT
  public:
    // The file a user picks for the logo; the system's open dialog unless a test sets another.
    using LogoChooser = std::function<QString(QWidget* parent)>;

    explicit LetterheadEditor(QWidget* parent = nullptr);

    static void setLogoChooser(LogoChooser chooser);
    // The top margins offered, in millimetres.
    static const QList<int>& topMargins();

    int who() const { return who_; }
    void choose(int who);
    const QString& logo() const { return logo_; }
    int topMm() const { return topMm_; }
    void setTopMm(int mm);
    bool busy() const { return busy_; }
    bool logoChanged() const { return logoChanged_; }
    void removeLogo();

    QString whoUser() const;
    MedHead draftHead() const;
    MedLetterhead draft() const;
    // The object the save sends.
    OJson saveObject() const;
    static MedPatient samplePatient();
    MedVisit sampleVisit() const;

    QCoro::Task<> preview();
    QCoro::Task<> save();
    QCoro::Task<> pickLogo();
    // Sets the logo from a file's bytes as picking does (the work runs on a worker thread).
    QCoro::Task<> useLogoBytes(QByteArray bytes);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    // Makes the controls in the interface language, replacing any made before.
    void compose();
    void fill();
    void rebuild();
    void showThumb();

    int who_ = 0;
    QString logo_;
    int topMm_ = 0;
    bool busy_ = false;
    bool logoChanged_ = false;
    QPointer<Field> title_, lines_, titleEn_, linesEn_;
    QPointer<QWidget> content_;
    QPointer<QVBoxLayout> column_;
    QPointer<QWidget> clinicOnly_, docHint_;
    QPointer<QLabel> thumb_;
    QPointer<Btn> pick_, remove_, previewBtn_, saveBtn_;
    QPointer<Picker> whoPicker_, paperPicker_;
    QStringList whoItems_, paperItems_;
};
