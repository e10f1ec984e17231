#pragma once
// A one-line text field in a rounded box of the card shade with a thin border; the editor inside
// draws no frame. Secret fields stay hidden unless the user holds the reveal toggle on.
#include <QLineEdit>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/theme/text_styles.h"

class KitTap;

struct NUV_APP_EXPORT ShadeBoxOptions {
    QString placeholder;
    double fontSize = 14;
    double radius = 12;
    bool ltr = false;
    bool centered = false;
    bool secret = false;        // shown as "•", never copied out
    bool revealToggle = false;  // secret only: an eye button shows the text while it is on
    bool noSuggestions = false;
    double letterSpacing = 0;
    std::optional<int> icon;  // a leading glyph (search)
};

class NUV_APP_EXPORT ShadeBox : public KitWidget {
    Q_OBJECT
  public:
    explicit ShadeBox(ShadeBoxOptions options, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const { return edit_->text(); }
    void setText(const QString& text) { edit_->setText(text); }
    // Empties the field and hides a revealed secret again.
    void clear();
    bool revealed() const { return revealed_; }
    // The toggle, or null without one.
    KitTap* revealButton() const { return reveal_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void setRevealed(bool on);
    void applyStyle();
    ShadeBoxOptions o_;
    QLineEdit* edit_;
    KitTap* reveal_ = nullptr;
    bool revealed_ = false;
};
