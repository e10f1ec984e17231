#pragma once
// The large action tile of the quick home and the patient dashboard, as a square or a row.
#include <QColor>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

struct NUV_APP_EXPORT BigSquareArgs {
    int icon = 0;
    int tone = 0;  // category index
    QString title;
    QString subtitle;  // may be empty
    std::optional<QColor> subtitleColor;
    int badge = 0;  // 0: none
    std::optional<QColor> badgeColor;
    std::function<void()> onTap;
    double height = 128;
    bool row = false;
};

class NUV_APP_EXPORT BigSquare : public BuiltWidget {
    Q_OBJECT
  public:
    explicit BigSquare(BigSquareArgs args, QWidget* parent = nullptr);

    // Square form sizes by height: the icon tile, its glyph and the title.
    struct Sizes {
        double tile, glyph, title;
    };
    static Sizes sizesFor(double height);
    QString label() const;
    QColor badgeFill() const;
    // The badge ("bigSquare-badge") while badge > 0.
    QWidget* badge() const { return badge_; }

  protected:
    QWidget* build() override;
    void resizeEvent(QResizeEvent*) override;

  private:
    QWidget* buildRow();
    QWidget* buildSquare();
    // 2 from the top and the end edge.
    void placeBadge();
    BigSquareArgs args_;
    QWidget* badge_ = nullptr;
};
