/*
 * Declares a widget that keeps its title, items and callback, so that it can make its tiles anew
 * when the column count changes.
 */
#pragma once
// A titled grid of text tiles (the visit page's quick picks): 4 columns from a 760 wide window, else 2.
#include <QStringList>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT QuickSquares : public BuiltWidget {
    Q_OBJECT
  public:
    QuickSquares(QString title, QStringList items, std::function<void(int)> onTap,
                 std::optional<int> icon = {}, int tone = 1, QWidget* parent = nullptr);

    static int columnsFor(double windowWidth) { return windowWidth >= 760 ? 4 : 2; }
    int columns() const { return columns_; }

  protected:
    QWidget* build() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    int windowColumns() const;
    QString title_;
    QStringList items_;
    std::function<void(int)> onTap_;
    std::optional<int> icon_;
    int tone_;
    // 0 until the first build, a value columnsFor does not return.
    int columns_ = 0;
    // The window whose resizes are filtered; null until the first show.
    QObject* watched_ = nullptr;
};
