#pragma once
// The palette chooser: a card with a miniature for each of the seven palettes and a card that
// picks one at random.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <random>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/theme/nuv_palette.h"

class QScrollArea;

struct NUV_APP_EXPORT NuvThemeGridArgs {
    std::function<QString(const NuvPalette&)> nameOf;
    std::function<QCoro::Task<>(const NuvPalette&)> onApply;  // applies and stores; the grid waits
    QString shuffleLabel;
    QString defaultCaption;
    QString darkCaption;
    std::function<void(const NuvPalette&)> onShuffled;
};

class NUV_APP_EXPORT NuvThemeGrid : public KitWidget {
    Q_OBJECT
  public:
    static constexpr int kShuffleGlyph = 57411;
    static constexpr double kCellHeight = 184;
    static constexpr double kGap = 10;
    static constexpr double kMaxWidth = 1100;

    explicit NuvThemeGrid(NuvThemeGridArgs args, QWidget* parent = nullptr);

    static int columnsFor(double windowWidth);
    // The eight cells in the scrolled page, for a window and a page of these widths; in reading
    // order, so from the right in a right-to-left page.
    static QList<QRectF> cellRects(double windowWidth, double pageWidth, bool rtl = false);
    // The cards in cell order: seven palettes, then the shuffle card.
    QList<QWidget*> cards() const { return cards_; }

    // Applies a random palette other than the current one, then reports it.
    QCoro::Task<> shuffle();

  protected:
    void restyle() override { rebuildCards(); }

  private:
    static QCoro::Task<> wear(QPointer<NuvThemeGrid> grid,
                              std::function<QCoro::Task<>(const NuvPalette&)> apply,
                              const NuvPalette* palette);
    void rebuildCards();
    QWidget* paletteCard(const NuvPalette& p);
    QWidget* shuffleCard();

    NuvThemeGridArgs args_;
    std::mt19937 random_;
    QScrollArea* scroll_;
    QWidget* page_;
    QList<QWidget*> cards_;
};
