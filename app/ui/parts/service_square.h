#pragma once
// The service tile of the fee and referral pickers: the service's picture, label and price; while
// chosen (count > 0) an accent frame, a "×n" badge and a minus button.
#include <functional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "nuv_ui/controls/built_widget.h"

class CountPill;

struct NUV_APP_EXPORT ServiceSquareArgs {
    MedServiceItem service;
    int count = 0;  // 0: not chosen
    std::function<void()> onTap;
    std::function<void()> onMinus;
};

class NUV_APP_EXPORT ServiceSquare : public BuiltWidget {
    Q_OBJECT
  public:
    static constexpr double kAvatarSize = 50;
    static constexpr int kMinusGlyph = 57691;
    // The picture of a service: (service id, label, size) → a widget of size × size.
    using AvatarMaker = std::function<QWidget*(long long id, const QString& label, double size)>;
    // Where the clinic's service pictures come in; until one is installed (and for a null maker)
    // every service shows the look of a service without a picture: the default medical-services
    // glyph on category 0's tint, in a rounded square.
    static void setAvatarMaker(AvatarMaker maker);
    static QWidget* makeAvatar(long long id, const QString& label, double size);
    // The fallback glyph of a service picture ("medical_services").
    static constexpr int kDefaultGlyph = 61705;

    explicit ServiceSquare(ServiceSquareArgs args, QWidget* parent = nullptr);

    bool chosen() const { return args_.count > 0; }
    QString label() const;
    QString priceText() const;
    // "feeCount-<id>" and "feeMinus-<id>" while chosen, else null.
    CountPill* countBadge() const { return badge_; }
    QWidget* minusButton() const { return minus_; }

  protected:
    QWidget* build() override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

  private:
    // 10 from the top and the end edge, and from the bottom and the end edge.
    void placeCorners();
    ServiceSquareArgs args_;
    CountPill* badge_ = nullptr;
    QWidget* minus_ = nullptr;
};
