#pragma once
// The insurance claims overview: what the companies owe, not yet claimed and awaiting payment, one
// card per company and the open batches; in a wide window the chosen company's statement beside it.
// Everything is read from the server each time; nothing is kept on the device.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "ui/parts/page_frame.h"

#include "ui/pages/claims/company_statement.h"

class NUV_APP_EXPORT ClaimsPage : public PageFrame {
    Q_OBJECT
  public:
    // The width from which the statement stands beside the overview.
    static constexpr int kTwoPanesFrom = 1000;
    static constexpr int kListWidth = 420;

    explicit ClaimsPage(QWidget* parent = nullptr);

    // Loads or reloads the overview; the data and any error stay on screen until the outcome.
    QCoro::Task<> load();
    // The company display name of a company object.
    static QString name(const Js& company);

    const std::optional<Js>& data() const { return data_; }
    const std::optional<QString>& error() const { return error_; }
    const QString& selected() const { return selected_; }
    int loads() const { return loads_; }
    bool twoPanes() const { return twoPanes_; }
    CompanyStatement* statement() const { return statement_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* overview(bool single);
    QWidget* tiles();
    QWidget* companyCard(const Js& company, bool single);
    QWidget* legend();
    QWidget* openRow(const Js& batch);
    std::optional<Js> companyOf(const QString& id) const;
    QCoro::Task<> openCompany(Js company);
    QCoro::Task<> openBatch(QString id, QString company);

    std::optional<Js> data_;
    std::optional<QString> error_;
    QString selected_;
    int loads_ = 0;
    bool twoPanes_ = false;
    QPointer<CompanyStatement> statement_;
};
