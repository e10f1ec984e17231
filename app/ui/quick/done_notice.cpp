/*
 * Puts a toast over the bottom of a window as its direct child. post clears earlier notices and
 * creates the new one; the constructor builds the row, chooses between an Undo button and a timer,
 * and places the notice, which then follows the window's size through an event filter.
 */
#include "ui/quick/done_notice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/main/main_glyph.h"

namespace {
constexpr int kDoneMargin = 12, kDoneMaxW = 640;
}  // namespace

DoneNotice* DoneNotice::post(QWidget* context, const QString& title, const QString& detail,
                             std::function<void()> onUndo) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) return nullptr;
    // The search comes before the new notice is created, so it finds only older ones. They live
    // until the event loop runs again, and raising the new one keeps it above them.
    for (auto* old : window->findChildren<DoneNotice*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* notice = new DoneNotice(window, title, detail, std::move(onUndo));
    notice->show();
    notice->raise();
    return notice;
}

DoneNotice::DoneNotice(QWidget* window, QString title, QString detail, std::function<void()> onUndo)
    : KitWidget(window), title_(std::move(title)), detail_(std::move(detail)) {
    setObjectName(QStringLiteral("quickDone"));
    setAccessibleName(title_ + u' ' + detail_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(mainGlyph(59500, 24, [] { return argb(0xFF7FE6B6); }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new KitText(title_, [] { return T::bold(14, Qt::white); }));
    if (!detail_.isEmpty())
        texts->addWidget(new KitText(detail_, [] { return T::reg(13, argb(0xD9FFFFFF)); }));
    row->addLayout(texts, 1);
    if (onUndo) {
        auto* undo = new Btn(L::t(QStringLiteral("qk.undo")), BtnKind::plain);
        undo->setObjectName(QStringLiteral("quickUndo"));
        undo->setTextColor(argb(0xFF7FE6B6));
        undo->setFill(Qt::transparent);
        // The notice disappears at once, but its deletion waits for the event loop, because this
        // closure belongs to a button inside the notice and still has onUndo to call.
        undo->setOnPressed([this, onUndo = std::move(onUndo)] {
            hide();
            deleteLater();
            onUndo();
        });
        row->addWidget(undo);
    } else {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, &QObject::deleteLater);
        timer_->start(kShowMs);
    }
    // A child gets no event when its parent is resized, hence the filter. The first placing comes
    // last because the height depends on the finished row.
    window->installEventFilter(this);
    place();
}

void DoneNotice::place() {
    QWidget* host = parentWidget();
    const int w = std::min(host->width() - 2 * kDoneMargin, kDoneMaxW);
    // A layout whose height does not depend on its width answers -1, and its size hint is used. In
    // a window 1000 by 800, w is 640 and x is 180; at the least height of 56, y is 732.
    const int h = std::max(
        56, layout()->heightForWidth(w) > 0 ? layout()->heightForWidth(w) : layout()->sizeHint().height());
    setGeometry((host->width() - w) / 2, host->height() - h - kDoneMargin, w, h);
}

bool DoneNotice::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) place();
    return KitWidget::eventFilter(watched, e);
}

void DoneNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(C::toast());
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}
