#pragma once
// A short text with a toggle that opens a longer explanation in place.
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_text.h"

class GlyphBox;

class NUV_APP_EXPORT MoreText : public QWidget {
    Q_OBJECT
  public:
    MoreText(QString text, std::optional<QString> longText, QString toggleLabel, KitText::Style style = {},
             Qt::Alignment textAlign = Qt::AlignLeading, int maxLines = 0, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    // The toggle's glyph now: glyph::kMoreClosed closed, glyph::kExpandLess open.
    int toggleGlyph() const;
    // Whether the long text counts: present, not blank, not the short text.
    static bool hasMore(const QString& text, const std::optional<QString>& longText);

  private:
    void setOpen(bool open);
    bool open_ = false;
    QWidget* opened_ = nullptr;
    QWidget* longBox_ = nullptr;
    GlyphBox* toggleIcon_ = nullptr;
};
