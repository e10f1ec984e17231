#pragma once
// One debtor's card in the dues list, painted whole: the name and the amount on the first line, the
// file number, phone, unpaid visits and oldest date below. A keystroke over thousands of debtors
// builds a batch of these again, so a card is one widget rather than a widget per text, and its texts
// are shaped once rather than at every measure and paint.
#include <QHash>
#include <functional>

#include "app_export.h"
#include "data/records/med_debtor.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/shaped_text.h"

class NUV_APP_EXPORT DueRow : public CoatCard {
    Q_OBJECT
  public:
    DueRow(const MedDebtor& d, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const QString& amount() const { return amount_; }
    const QString& detail() const { return detail_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void restyle() override;

  private:
    // The texts' room inside the card's padding, for a card `w` wide.
    double textWidth(int w) const;
    // The card's height with a detail `detail` high.
    int heightWith(double detail) const;
    // The amount keeps its whole width at the first line's end.
    double amountWidth() const { return amountText_.naturalWidth() + 1; }
    QString name_, amount_, detail_;
    ShapedText nameText_, amountText_, detailText_;
    double topHeight_ = 0;
    mutable QSize hint_;
    mutable QHash<int, int> heights_;
};
