#pragma once
// The clinic's debtors at the front desk, largest amount first, with a search; a tap opens the pay
// sheet of that patient, and the first payment closes the page with (patient name, amount taken).
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/records/med_debtor.h"
#include "ui/parts/page_frame.h"
#include "ui/quick/quick_pay.h"

class NUV_APP_EXPORT QuickPayPage : public PageFrame {
    Q_OBJECT
  public:
    explicit QuickPayPage(QWidget* parent = nullptr);

    // The debtors the query shows, in the given order: by name (any case) or phone containing the
    // trimmed text, or a file number whose decimal text is the text itself.
    static QList<MedDebtor> _shown(const QList<MedDebtor>& debtors, const QString& query);
    const std::optional<QList<MedDebtor>>& debtors() const { return debtors_; }
    QCoro::Task<> load();
    QCoro::Task<> _open(QString patientId);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    void redrawList();
    QWidget* card(const MedDebtor& d);

    std::optional<QList<MedDebtor>> debtors_;
    QString query_;
    QPointer<QWidget> list_;
    QPointer<QWidget> listHolder_;
};
