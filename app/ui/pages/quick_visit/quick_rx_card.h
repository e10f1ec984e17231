#pragma once
// QuickRxCard: the quick visit's prescription card: the doctor's frequent lines as square tiles, a
// live search of the clinic's medicines and the drug catalogue, an unlisted drug by name, the
// patient's last prescription repeated at once, and the allergy question before each drug.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/drug_item.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "ui/pages/visit/visit_rx.h"

class Field;
class QuickCardFrame;

class NUV_APP_EXPORT QuickRxCard : public QWidget {
    Q_OBJECT
  public:
    // The catalogue search the card asks: at most `max` suggestions for the query.
    using Search = std::function<QCoro::Task<QList<DrugItem>>(QString query, int max)>;

    // Starts from the visit's prescription lines; the patient's allergies are checked before each
    // drug is added. `wide` is the quick visit's wide layout: 12 tiles in 6 columns, else 8 in 2,
    // and the lines are listed here only when narrow (the side panel lists them when wide).
    QuickRxCard(MedPatient patient, const MedVisit& visit, bool wide = false, QWidget* parent = nullptr);

    const QList<MedRxLine>& lines() const { return lines_; }
    // Writes the lines into the visit: its prescription (a new one when it had none) holds them;
    // with no line the visit has no prescription.
    void writeInto(MedVisit& visit) const;
    // The doctor's frequent lines and the patient's last prescription, known once the extras are read.
    void setFrequent(QList<MedRxLine> frequent);
    void setLastRx(std::optional<MedRx> last);
    void setWide(bool wide);
    bool wide() const { return wide_; }

    // One line as the card lists it, with its edit and remove buttons, for the side panel too;
    // the buttons change this card's lines. Null for an index out of range.
    QWidget* lineRow(int index);

    // Adds the lines of the last prescription: a drug already prescribed is skipped, each other
    // one passes the allergy question; an alert when there is no earlier prescription. A repeat
    // started while one runs does nothing.
    QCoro::Task<> repeat();

    const QList<DrugItem>& drugHits() const { return drugHits_; }
    const QList<MedMaterial>& materialHits() const { return materialHits_; }
    // Replaces the catalogue search (tests hold answers back with it).
    void _setSearch(Search search) { search_ = std::move(search); }

  signals:
    // A line was added, removed or changed.
    void edited();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    // The search field, made anew (in the current language) with what was typed kept.
    void makeQuery();
    QCoro::Task<> search(QString text);
    QCoro::Task<> pickDrug(DrugItem item);
    QCoro::Task<> pickMine(MedMaterial material);
    QCoro::Task<> toggleDrug(MedRxLine line);
    QCoro::Task<> editLine(int index);
    // Appends the line once the allergy question lets it in; `fromSearch` also clears the search.
    QCoro::Task<> add(visit_rx::Addition adding, QString shownName, bool fromSearch);
    void clearSearch();
    // The lines changed: redraw and say so.
    void changed();
    void rebuild();
    QWidget* body();
    QWidget* repeatPanel();

    MedPatient patient_;
    QList<MedRxLine> lines_;
    QList<MedRxLine> frequent_;
    std::optional<MedRx> last_;
    QList<DrugItem> drugHits_;
    QList<MedMaterial> materialHits_;
    bool wide_;
    int seq_ = 0;
    bool repeating_ = false;
    Search search_;
    QuickCardFrame* frame_ = nullptr;
    Field* query_ = nullptr;
    QPointer<QWidget> body_;
};
