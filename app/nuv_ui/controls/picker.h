#pragma once
// A drop-down over a list of texts, chosen by position.
#include <QComboBox>
#include <QStringList>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT Picker : public KitWidget {
    Q_OBJECT
  public:
    Picker(QStringList items, int index, std::function<void(int)> onChanged, bool enabled = true,
           QString hint = {}, QWidget* parent = nullptr);

    // The screen's new state; the drop-down starts afresh only when its identity changes.
    void setState(QStringList items, int index);
    // index "/" count "/" first item.
    QString identity() const;
    // The position shown (-1: none, the hint shows).
    int shown() const { return combo_->currentIndex(); }
    QComboBox* combo() const { return combo_; }
    // Whether the text shown is wider than the room the drop-down gives it, and so drawn cut.
    bool cut() const;

  protected:
    void restyle() override;

  private:
    void build();
    QStringList items_;
    int index_;
    std::function<void(int)> onChanged_;
    bool enabled_;
    QString hint_;
    QString builtFor_;
    QComboBox* combo_ = nullptr;
};
