/*
 * Shows a notice as a direct child of the window, laid over its bottom edge. post() and postDone()
 * first dismiss the old notice, then create a bar whose constructor starts the timer and watches
 * the window for resizes. postDone() goes on to fill the bar with a row of widgets, ties it to a
 * screen when there is an Undo, and places it again for its new height. The bar deletes itself
 * after its time, on Undo, or when its screen goes.
 */
#include "ui/parts/toast_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr int kToastPadX = 16, kToastPadY = 14, kToastMargin = 12, kToastMaxW = 640;
constexpr int kToastCheckGlyph = 59500;  // "check_circle"
constexpr QRgb kToastMint = 0xFF7FE6B6;
// Used both to measure in place() and to draw in paintEvent(); the two must agree or the text
// would not fit the bar.
TextStyle toastStyle() {
    return T::reg(13, QColor(Qt::white));
}
}  // namespace

void ToastBar::dismiss(QWidget* window) {
    if (!window) return;
    // Direct children only, so a notice inside a nested widget is left alone.
    for (auto* old : window->findChildren<ToastBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Gone at once for the user and for anyone looking for the notice shown.
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
}

// The window must not be null: dismiss() accepts that, but the constructor installs an event
// filter on it.
ToastBar* ToastBar::post(QWidget* window, const QString& text) {
    dismiss(window);
    auto* bar = new ToastBar(window, QString(), text);
    bar->show();
    bar->raise();
    return bar;
}

ToastBar* ToastBar::postDone(QWidget* window, const QString& title, const QString& detail,
                             std::function<void()> onUndo, QWidget* screen) {
    dismiss(window);
    auto* bar = new ToastBar(window, title, detail);
    // Read before the move below, after which onUndo can no longer be relied on to tell.
    const bool undoable = static_cast<bool>(onUndo);
    bar->buildDone(std::move(onUndo));
    if (undoable) bar->belongTo(screen ? screen : window);
    // The constructor placed the bar by the height of plain text; the row built since then needs
    // its own.
    bar->place();
    bar->show();
    bar->raise();
    return bar;
}

ToastBar::ToastBar(QWidget* window, QString title, QString text)
    : KitWidget(window), title_(std::move(title)), text_(std::move(text)) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(text_);
    // Clicks pass through to what lies beneath; buildDone() turns this off again when there is an
    // Undo to press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("toast-timer"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QObject::deleteLater);
    timer_->start(kShowMs);
    window->installEventFilter(this);
    place();
}

void ToastBar::buildDone(std::function<void()> onUndo) {
    done_ = true;
    setObjectName(QStringLiteral("quickDone"));
    setAccessibleName(text_.isEmpty() ? title_ : title_ + u' ' + text_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kToastPadX, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new GlyphBox(kToastCheckGlyph, 24, [] { return QColor::fromRgba(kToastMint); }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new KitText(title_, [] { return T::bold(14, QColor(Qt::white)); });
    title->setObjectName(QStringLiteral("quickDoneTitle"));
    texts->addWidget(title);
    if (!text_.isEmpty()) {
        auto* detail = new KitText(text_, [] { return T::reg(13, QColor::fromRgba(0xD9FFFFFF)); });
        detail->setObjectName(QStringLiteral("quickDoneDetail"));
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
    // Without an Undo the bar stays transparent to the mouse and the constructor's timer takes it
    // away.
    if (!onUndo) return;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* undo = new Btn(L::t(QStringLiteral("qk.undo")), BtnKind::plain);
    undo->setObjectName(QStringLiteral("quickUndo"));
    undo->setTextColor(QColor::fromRgba(kToastMint));
    undo->setFill(Qt::transparent);
    undo->setOnPressed([this, onUndo = std::move(onUndo)] {
        // Once: the notice is gone before the action runs, so a second tap finds nothing. Nor does
        // it run once its screen is no longer the one shown.
        if (!isVisible() || !screen_ || !screen_->isVisible()) return;
        hide();
        // Deferred because this runs inside a handler held by the bar's own button: deleting the
        // bar at once would destroy onUndo before it is called.
        deleteLater();
        onUndo();
    });
    row->addWidget(undo);
    // Offered for its time, then kept until the user acts on it or another notice replaces it.
    persistent_ = true;
    // The countdown begun in the constructor would delete the bar after kShowMs. Setting the
    // interval of a stopped timer does not start it.
    timer_->stop();
    timer_->setInterval(kUndoMs);
}

void ToastBar::belongTo(QWidget* screen) {
    // Held in a QPointer, so the Undo handler finds null once the screen is destroyed.
    screen_ = screen;
    screen->installEventFilter(this);
    // A screen closed takes its notice with it.
    connect(screen, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
}

void ToastBar::place() {
    QWidget* host = parentWidget();
    // A host 800 wide gives min(776, 640) = 640, centred at x = 80; one 400 wide gives 376 at x =
    // 12.
    const int w = std::min(host->width() - 2 * kToastMargin, kToastMaxW);
    int h = 0;
    if (done_) {
        // Wrapped text grows taller as the bar narrows, so the height is asked for this width,
        // with the size hint as fallback and 56 as the least.
        const int fit = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : -1;
        h = std::max(56, fit > 0 ? fit : layout()->sizeHint().height());
    } else {
        // The text width leaves out the same side padding that paintEvent() does, so lines break
        // in the same places.
        h = qCeil(text_block::measure(text_, toastStyle(), w - 2 * kToastPadX, 0, true).height()) +
            2 * kToastPadY;
    }
    setGeometry((host->width() - w) / 2, host->height() - h - kToastMargin, w, h);
}

bool ToastBar::eventFilter(QObject* watched, QEvent* e) {
    // The screen may be the window itself, so this test and the next can both concern one object.
    if (watched == parentWidget() && e->type() == QEvent::Resize) place();
    // Another screen pushed over this one, or this one popped. A minimised window hides its
    // widgets too, but spontaneously, and the notice is still there when it comes back.
    if (screen_ && watched == screen_ && e->type() == QEvent::Hide && !e->spontaneous()) {
        hide();
        setObjectName(QString());
        deleteLater();
    }
    return KitWidget::eventFilter(watched, e);
}

void ToastBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(C::toast());
    const double radius = done_ ? 16 : 4;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    // A confirmation's text and glyph are child widgets that paint themselves; only the background
    // is drawn here.
    if (done_) return;
    text_block::paint(p, QRectF(rect()).adjusted(kToastPadX, kToastPadY, -kToastPadX, -kToastPadY), text_,
                      toastStyle(), 0, true, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection());
}
