/*
 * A frameless dialog that paints its own background and sets itself against the bottom edge of its
 * parent's window. The constructor puts the handle in the column, setContent adds the content
 * below it, and showing the sheet works out its geometry. That geometry is computed only on show,
 * so content should be set before then for its height to count.
 */
#include "ui/nav/bottom_sheet.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/c.h"

namespace {

// The 40 × 4 bar at the top of a sheet.
class SheetHandle : public QWidget {
  public:
    explicit SheetHandle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sheetHandle"));
        setFixedHeight(20);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        bar.addRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
        p.fillPath(bar, C::lineStrong());
    }
};

}  // namespace

BottomSheet::BottomSheet(QWidget* context, const QString& key, std::function<QColor()> fill,
                         std::optional<double> heightShare)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint),
      fill_(std::move(fill)),
      heightShare_(heightShare) {
    setObjectName(key);
    // The sheet destroys itself when closed, so a caller must not use a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    followDirection();
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
    box_->addWidget(new SheetHandle(this));
}

void BottomSheet::setContent(QWidget* content) {
    // The stretch gives the content all the height left under the fixed 20-pixel handle.
    box_->addWidget(content, 1);
}

void BottomSheet::followDirection() {
    setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
}

void BottomSheet::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) followDirection();
    QDialog::changeEvent(e);
}

void BottomSheet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs after QDialog's handler, which may position the dialog itself, so that this placement
    // stands.
    place();
}

void BottomSheet::place() {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window) return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int w = qMin(area.width(), kMaxWidth);
    // In a window 1000 by 800 a share of 0.5 gives 400; without a share, content 900 high is held
    // to 800.
    const int h = heightShare_ ? int(area.height() * *heightShare_)
                               : qMin(area.height(), qMax(sizeHint().height(), minimumSizeHint().height()));
    // QRect::bottom() is the last row inside the area, hence the + 1: for a window at y = 100 and
    // 800 high it is 899, so a 400-high sheet starts at 500.
    setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The path runs 20 pixels past the widget, as much as the corner radius, so the lower curves
    // are clipped away.
    QPainterPath shape;
    // Rounded at the top only: the bottom corners sit on the window's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
    p.fillPath(shape, fill_());
}
