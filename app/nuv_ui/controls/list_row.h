#pragma once
// A list's row: an avatar, a title over a subtitle, a trailing part at the far edge and, when given,
// an action on a tap of the whole row. It mirrors with the layout direction.
#include <QList>
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/text_styles.h"

class KitText;

struct NUV_APP_EXPORT ListRowParts {
    QWidget* avatar = nullptr;  // none: the texts start at the edge
    Qt::Alignment avatarAlign;  // none: centred on the row's height
    QString title;
    std::function<TextStyle()> titleStyle;
    QList<QWidget*> titleMarks;  // right after the title on its line: pills, a warning mark
    int markGap = 4;             // between the title and each mark
    QString subtitle;            // empty: the title line alone
    std::function<TextStyle()> subtitleStyle;
    int subtitleLines = 1;     // 1: one line cut to the width; more: wrapped, the last line cut
    QList<QWidget*> trailing;  // in order at the far edge
    int spacing = 10;          // between the avatar, the texts and each trailing widget
    int lineGap = 2;           // between the title line and the subtitle
    std::function<void()> onTap;
};

class NUV_APP_EXPORT ListRow : public KitTap {
    Q_OBJECT
  public:
    explicit ListRow(ListRowParts parts, QWidget* parent = nullptr);

    // The two texts; the subtitle is null when the row has none.
    KitText* titleText() const { return title_; }
    KitText* subtitleText() const { return subtitle_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    KitText* title_ = nullptr;
    KitText* subtitle_ = nullptr;
};
