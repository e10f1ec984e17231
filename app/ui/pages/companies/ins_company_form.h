#pragma once
// The editor of one insurance company: names, phone and notes, the patient's share (a percentage or
// a fixed amount a visit), the caps, the company's discount, whether it is active, and one rule per
// service of the price list; a live example splits the first service as the terms stand. A save
// sends the whole company to the server and closes the page with true.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;
class InsRuleRow;
class KitText;
class QBoxLayout;

class NUV_APP_EXPORT InsCompanyForm : public PageFrame {
    Q_OBJECT
  public:
    static constexpr int kSideBySideFrom = 1000;

    explicit InsCompanyForm(std::optional<InsCompany> company, QWidget* parent = nullptr);

    // The company as the entries stand; an entry that is not a number counts as empty.
    InsCompany current() const;
    // The split of the first service under current(); empty without services.
    QString example() const;
    QCoro::Task<> save();
    bool busy() const { return busy_; }
    int kind() const { return kind_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // A rule row's entries as typed.
    struct RuleEntry {
        QString price;
        bool out = false;
        bool appr = false;
    };
    // The header and both cards, with the entries' texts by key and the rows' entries by service.
    void build(const QHash<QString, QString>& texts, const QHash<long long, RuleEntry>& rules);
    QWidget* termsCard(const QHash<QString, QString>& texts);
    QWidget* rulesCard(const QHash<long long, RuleEntry>& kept);
    void setKind(int kind);
    void refresh();
    // The first refusal of the entries, in the order they are checked; none when they may go.
    std::optional<QString> refusal() const;

    InsCompany c_;
    bool isNew_;
    int kind_ = 0;
    bool active_ = true;
    bool busy_ = false;
    Field* name_ = nullptr;
    Field* nameEn_ = nullptr;
    Field* phone_ = nullptr;
    Field* note_ = nullptr;
    Field* pct_ = nullptr;
    Field* fixed_ = nullptr;
    Field* shareMax_ = nullptr;
    Field* coverMax_ = nullptr;
    Field* disc_ = nullptr;
    QWidget* pctBox_ = nullptr;
    QWidget* fixedBox_ = nullptr;
    QWidget* exampleBox_ = nullptr;
    KitText* exampleText_ = nullptr;
    QList<InsRuleRow*> rules_;
    QBoxLayout* cards_ = nullptr;
    QPointer<Btn> save_;
};
