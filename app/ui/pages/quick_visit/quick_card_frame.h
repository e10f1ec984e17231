#pragma once
// QuickCardFrame: the frame of every card of the quick visit: a shadowed kit card with a title row
// (the category's icon tile, the title, an optional element at its end) over the card's content.
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "nuv_ui/cards/coat_card.h"

class KitText;
class QHBoxLayout;
class QVBoxLayout;

class NUV_APP_EXPORT QuickCardFrame : public CoatCard {
    Q_OBJECT
  public:
    // `cat` is the category index that colours the icon tile; `icon` a code point of the icon font.
    QuickCardFrame(int cat, int icon, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // The element at the end of the title row; the frame takes it and drops the one before.
    // Null leaves the row without one.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return trailing_; }
    // Where the card's own content goes, under the title row.
    QVBoxLayout* content() const { return content_; }

  private:
    KitText* title_;
    QHBoxLayout* head_;
    QVBoxLayout* content_;
    QPointer<QWidget> trailing_;
};
