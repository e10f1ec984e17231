/*
 * Builds a fixed-size pad of painted keys and reports each press by the key's name through one
 * callback, keeping no typed text itself. The list in keys() drives it all: a name's index gives
 * its cell, and the name gives the object name, the caption or glyph and the value handed over.
 */
#include "ui/pages/pin/pin_keypad.h"

#include <QGridLayout>
#include <QPainter>

#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr int kPinKeyWidth = 64;
constexpr int kPinKeyHeight = 56;
constexpr int kPinBackspace = 57674;  // backspace
constexpr int kPinCheck = 58826;      // check

class PinKey : public KitTap {
  public:
    PinKey(QString name, QWidget* parent) : KitTap(parent), name_(std::move(name)) {
        setObjectName(QStringLiteral("pin-") + name_);
        setAccessibleName(name_);
        setFixedSize(kPinKeyWidth, kPinKeyHeight);
    }

  protected:
    QPainterPath shape() const override {
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline inside the widget, where it would
        // otherwise be cut at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        return path;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool ok = name_ == QLatin1String("ok");
        if (ok) {
            p.fillPath(shape(), C::accent());
        } else {
            p.fillPath(shape(), C::coatShade());
            p.setPen(QPen(C::line(), 1));
            p.drawPath(shape());
        }
        paintHighlight(p);
        if (ok) {
            glyph::paint(p, rect(), kPinCheck, 24, C::onAccent());
        } else if (name_ == QLatin1String("back")) {
            glyph::paint(p, rect(), kPinBackspace, 22, C::ink());
        } else {
            // Any name other than "ok" and "back" is drawn as it stands, so a digit's name is also
            // its caption.
            const TextStyle st = T::semi(22, C::ink());
            p.setFont(st.font());
            p.setPen(st.color);
            p.drawText(rect(), Qt::AlignCenter, name_);
        }
    }

  private:
    QString name_;
};

}  // namespace

const QStringList& PinKeypad::keys() {
    static const QStringList k{"1", "2", "3", "4", "5", "6", "7", "8", "9", "back", "0", "ok"};
    return k;
}

PinKeypad::PinKeypad(std::function<void(const QString&)> onKey, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pin-keypad"));
    // Digits sit where a phone's do, whatever the language.
    setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    for (int i = 0; i < keys().size(); ++i) {
        const QString name = keys().at(i);
        auto* key = new PinKey(name, this);
        // Both values are copied into the handler, since the loop's name and the constructor's
        // argument are gone when a key is pressed.
        key->setOnTap([onKey, name] { onKey(name); });
        // The keyboard types into the field; the keys are for the pointer.
        key->setFocusPolicy(Qt::NoFocus);
        // Index 10, the "0", lands in row 3, column 1, under the "8".
        grid->addWidget(key, i / 3, i % 3);
    }
    // Three keys and two gaps give 216 across, four keys and three gaps 254 down; the gaps repeat
    // the grid's spacing of 12 and 10, so change them together.
    setFixedSize(3 * kPinKeyWidth + 2 * 12, 4 * kPinKeyHeight + 3 * 10);
}
