#pragma once
// QuickDxCard: the quick visit's diagnosis card: the doctor's frequent diagnoses as square tiles,
// a live search of the ICD-10 catalogue, a free text, and chips for the chosen ones without a tile.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "data/records/icd_item.h"
#include "data/records/med_visit.h"

class Field;
class QuickCardFrame;

class NUV_APP_EXPORT QuickDxCard : public QWidget {
    Q_OBJECT
  public:
    // The catalogue search the card asks: at most `max` hits for the query within the specialty.
    using Search = std::function<QCoro::Task<QList<IcdItem>>(QString query, QString specialty, int max)>;

    // Starts from the visit's diagnoses; its Template chooses the specialty of the search. `wide` is
    // the quick visit's wide layout (12 tiles in 6 columns, else 9 in 3). UI thread.
    explicit QuickDxCard(const MedVisit& visit, bool wide = false, QWidget* parent = nullptr);

    // The diagnoses as chosen now; the first chosen is primary until it is removed.
    const QList<MedDx>& diagnoses() const { return dx_; }
    // Writes the chosen diagnoses into the visit; nothing else of it changes.
    void writeInto(MedVisit& visit) const;
    // The doctor's frequent diagnoses, known once the visit's extras are read.
    void setFrequent(QList<MedDx> frequent);
    void setWide(bool wide);
    bool wide() const { return wide_; }

    // The hits of the latest search shown now (none while the field is blank).
    const QList<IcdItem>& hits() const { return hits_; }
    // The specialty the search reads: the visit's template when it is a known one, else "general".
    const QString& specialty() const { return specialty_; }
    // Replaces the catalogue search (tests hold answers back with it).
    void _setSearch(Search search) { search_ = std::move(search); }

  signals:
    // A diagnosis was added or removed.
    void edited();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    // The search field, made anew (in the current language) with what was typed kept.
    void makeQuery();
    QCoro::Task<> search(QString text);
    void pick(const MedDx& dx);
    void toggle(const MedDx& dx);
    void rebuild();
    QWidget* body();

    QList<MedDx> dx_;
    QList<MedDx> frequent_;
    QList<IcdItem> hits_;
    QString specialty_;
    bool wide_;
    int seq_ = 0;
    Search search_;
    QuickCardFrame* frame_ = nullptr;
    Field* query_ = nullptr;
    QPointer<QWidget> body_;
};
