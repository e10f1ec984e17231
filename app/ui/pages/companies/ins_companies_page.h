#pragma once
// The clinic's insurance companies as the server holds them, for its administrator: each opens the
// company form; after a save the list is read again and then the essentials, so that policies,
// bills and prices follow at once.
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT InsCompaniesPage : public PageFrame {
    Q_OBJECT
  public:
    static constexpr double kStoppedOpacity = 0.55;

    explicit InsCompaniesPage(QWidget* parent = nullptr);

    QCoro::Task<> load();
    // Opens the form for the company, or for a new one; a save reloads the list, then the essentials.
    QCoro::Task<> edit(std::optional<InsCompany> company);

    const std::optional<QList<InsCompany>>& companies() const { return companies_; }
    const std::optional<QString>& error() const { return error_; }
    // The details line of a company's card.
    static QString details(const InsCompany& company);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* card(const InsCompany& company);
    QWidget* footer();

    std::optional<QList<InsCompany>> companies_;
    std::optional<QString> error_;
};
