#include "ui/pages/patient_dash/dash_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The rounded neutral fill behind a code.
class DashCodeChip : public KitWidget {
  public:
    using KitWidget::KitWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::coatShade());
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

}  // namespace

namespace dash_parts {

QColor ink2() {
    return QColor::fromRgba(NuvTheme::current().ink2);
}

QWidget* label(const QString& text) {
    auto* t = new KitText(text, [] { return T::semi(12.5, ink2()); });
    t->setObjectName(QStringLiteral("dashLabel"));
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 8);
    col->addWidget(t);
    return w;
}

QWidget* code(const QString& text) {
    auto* chip = new DashCodeChip;
    chip->setObjectName(QStringLiteral("dashCode"));
    auto* box = new QHBoxLayout(chip);
    box->setContentsMargins(6, 2, 6, 2);
    auto* t = new KitText(text, [] { return T::semi(11.5, ink2()); });
    t->setObjectName(QStringLiteral("dashCodeText"));
    t->setLtr(true);
    t->setWrap(false);
    box->addWidget(t);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* gap(const QList<QWidget*>& items, int space) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(space);
    for (QWidget* item : items) col->addWidget(item);
    return w;
}

QWidget* row(const QList<QWidget*>& items, int space, int stretchAt) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(space);
    for (qsizetype i = 0; i < items.size(); ++i) box->addWidget(items[i], i == stretchAt ? 1 : 0);
    if (stretchAt < 0) box->addStretch(1);
    return w;
}

KitText* text(const QString& text, KitText::Style style, const QString& key) {
    auto* t = new KitText(text, std::move(style));
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

}  // namespace dash_parts
