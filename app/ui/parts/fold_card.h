#pragma once
// A folding section of a long page: a card whose header stays and whose body opens on a tap.
#include <QPointer>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"
#include "ui/parts/fold_group.h"

struct NUV_APP_EXPORT FoldCardArgs {
    QString id;
    QString title;
    std::function<QWidget*()> body;  // built only while open
    bool defaultOpen = false;
    std::function<std::optional<QString>()> summary;   // under the title while closed
    std::function<std::optional<QString>()> trailing;  // short text at the end of the header
    std::function<std::optional<QString>()> badge;     // small count or mark
    std::optional<int> icon;
    int iconCategory = 0;
};

class NUV_APP_EXPORT FoldCard : public BuiltWidget {
    Q_OBJECT
  public:
    FoldCard(FoldGroup* group, FoldCardArgs args, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    // The tappable header ("fold-" and the id) and the body while open.
    QWidget* header() const { return header_; }
    QWidget* body() const { return body_; }

  protected:
    QWidget* build() override;

  private:
    QPointer<FoldGroup> group_;
    FoldCardArgs args_;
    bool open_ = false;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
};
