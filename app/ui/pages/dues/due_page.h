#pragma once
// The patients who owe the clinic money: the total owed, a search by name, file number or phone,
// two orders and a printout of the shown list. It reads again when a patient's file it opened
// closes and when an explicit sync ends.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/records/med_debtor.h"
#include "ui/pages/dues/due_load.h"
#include "ui/pages/dues/due_search.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT DuePage : public PageFrame {
    Q_OBJECT
  public:
    explicit DuePage(QWidget* parent = nullptr);
    ~DuePage() override;

    // The rows to draw: a sorted copy of the debtors, narrowed by the query (empty while none are read).
    static QList<MedDebtor> _shown(const std::optional<QList<MedDebtor>>& debtors, const QString& query,
                                   bool oldestFirst);
    // A sorted copy of the debtors (empty while none are read).
    static QList<MedDebtor> _sorted(const std::optional<QList<MedDebtor>>& debtors, bool oldestFirst);
    QList<MedDebtor> shown() const { return _shown(debtors_, query_, oldestFirst_); }
    const std::optional<QList<MedDebtor>>& debtors() const { return debtors_; }
    QCoro::Task<> load() { return loading_.load(); }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    void redrawHeader();
    void redrawList();
    // Adds the next rows' cards: the list is built a batch at a time, more as it is scrolled near its
    // end, so that a keystroke over thousands of debtors draws only what can be seen. A card in
    // `spare` (a row that the last query showed too) is put back rather than made again.
    void growList(QHash<QString, QWidget*>* spare = nullptr);
    QWidget* row(const MedDebtor& d);
    QCoro::Task<> open(QString patientId);
    QCoro::Task<> print();

    std::optional<QList<MedDebtor>> debtors_;
    DueSearch search_;        // the debtors in the chosen order
    QList<qsizetype> found_;  // where those the query finds are in `search_`
    int built_ = 0;           // how many of `found_` have their card
    QString query_;
    bool oldestFirst_ = false;
    QPointer<QWidget> list_;
    DueLoad loading_;
    QMetaObject::Connection listening_;
};
