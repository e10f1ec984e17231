#pragma once
// One service of the clinic's price list in the company form, with the company's rule for it: a
// company price, whether the company covers it and whether it needs the company's approval.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"
#include "data/records/med_clinic_parts.h"

class Field;
class KitTap;

class NUV_APP_EXPORT InsRuleRow : public QWidget {
    Q_OBJECT
  public:
    // `changed` runs after every change of the price or a flag.
    InsRuleRow(MedServiceItem service, QString price, bool out, bool appr, std::function<void()> changed,
               QWidget* parent = nullptr);
    // The row's first entries from the company's rule of the service, if any.
    static InsRuleRow* fromRule(const MedServiceItem& service, const std::optional<InsRule>& rule,
                                std::function<void()> changed);

    const MedServiceItem& service() const { return service_; }
    QString price() const;
    bool out() const { return out_; }
    bool appr() const { return appr_; }
    void setOut(bool out);
    void setAppr(bool appr);

  private:
    void refresh();

    MedServiceItem service_;
    std::function<void()> changed_;
    Field* price_;
    KitTap* covered_;
    KitTap* approval_;
    bool out_ = false;
    bool appr_ = false;
};
