#pragma once
// The first screen of the quick front-desk flows: find a patient by name, phone, file or document
// number, take one seen most recently, or type a new one and create the file (with a document
// number) or go on by name. The page hands the choice to the flow and closes only with the flow's
// answer; the flow's next screen opens on top, so backing out of it returns here with the search
// intact. The new-patient card is in quick_pick_page_new.cpp. UI thread.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <functional>

#include "app_export.h"
#include "data/records/med_patient.h"
#include "ui/parts/page_frame.h"
#include "ui/quick/quick_pick.h"
#include "ui/quick/quick_screens.h"

class Btn;
class Field;
class IconBtn;
class KitText;

class NUV_APP_EXPORT QuickPickPage : public PageFrame {
    Q_OBJECT
  public:
    using OnPicked = quick_screens::OnPicked;
    static constexpr int kRecentMax = 12, kResultsMax = 30, kUsualMax = 10;

    QuickPickPage(QString title, OnPicked onPicked, QWidget* parent = nullptr);

    const QList<MedPatient>& recent() const { return recent_; }
    const QList<MedPatient>& results() const { return results_; }
    const QHash<QString, QString>& usualDoctors() const { return usual_; }
    bool warm() const { return warm_; }
    bool adding() const { return adding_; }
    // Runs while the flow's answer for a pick is awaited.
    bool picking() const { return picking_; }

    // The document label of the clinic's country: its type-1 format's name, else "med.idNumber".
    static QString _idLabel();
    // The text goes to the phone field: digits of either script, "+" and blanks only.
    static bool _isPhoneText(const QString& trimmed);

  private:
    QCoro::Task<> _loadRecent();
    QCoro::Task<> _fillUsual(QList<MedPatient> patients);
    void _changed(const QString& text);
    QCoro::Task<> _searchLater(QString text, int generation);
    void _showResults(QList<MedPatient> found);
    void _redrawList();
    QWidget* _card(const MedPatient& patient);
    void _pick(const MedPatient& patient);
    QCoro::Task<> _done(QuickPick pick);
    // The new-patient card.
    QWidget* _newCard();
    void _updateNewCard();
    bool _byName() const;
    QCoro::Task<> _add();
    QCoro::Task<> _addFile(QString name, QString country, QString number);

    QString title_;
    OnPicked onPicked_;
    Field* search_ = nullptr;
    IconBtn* clear_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* newCard_ = nullptr;
    Field* name_ = nullptr;
    Field* phone_ = nullptr;
    Field* ident_ = nullptr;
    KitText* newHeading_ = nullptr;
    KitText* newHint_ = nullptr;
    Btn* go_ = nullptr;
    QList<Btn*> genderBtns_;
    int gender_ = 0;
    QList<MedPatient> recent_;
    QList<MedPatient> results_;
    QSet<QString> followDue_;
    QHash<QString, QString> usual_;
    bool adding_ = false;
    bool picking_ = false;
    bool warm_ = false;
    int generation_ = 0;
};
