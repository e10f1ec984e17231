/*
 * Turns an HTML text into a picture. The pane reports a width, loadFor has the print engine render
 * the scrubbed text for it, and the picture or the failure goes back to the pane. setHtml starts
 * this over by resetting the laid-out width to 0 and asking the pane to check its width again.
 */
#include "ui/pages/print/html_view.h"

#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "print/engine/print_engine.h"
#include "print/printers/print_router.h"
#include "ui/pages/print/html_scrub.h"
#include "ui/pages/print/preview_pane.h"

HtmlView::HtmlView(QString html, QWidget* parent) : QWidget(parent), html_(std::move(html)) {
    setObjectName(QStringLiteral("htmlView"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    QPointer<HtmlView> self(this);
    pane_ = new PreviewPane([self](double width) {
        if (self) Uncaught::spawn(self->loadFor(width));
    });
    col->addWidget(pane_);
}

void HtmlView::setHtml(const QString& html) {
    if (html == html_) return;
    html_ = html;
    shot_.reset();
    // A new text is a new chance: the old failure no longer says anything about it.
    error_.reset();
    // Marks a load still waiting on the engine as belonging to the old text, so loadFor drops its
    // result when it resumes.
    ++generation_;
    pane_->setShot(std::nullopt);
    pane_->setError(std::nullopt);
    pane_->setLaidOut(0);
    pane_->recheck();
}

QCoro::Task<> HtmlView::loadFor(double width) {
    QPointer<HtmlView> self(this);
    pane_->setLaidOut(width);
    const int generation = generation_;
    const qreal ratio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio()
                                                             : devicePixelRatioF();
    ++loads_;
    std::exception_ptr failure;
    PreviewShot shot;
    try {
        // A pane 800 wide asks for a page of 784, and the pixel ratio is at least 2 even on a
        // screen whose own ratio is 1.
        auto previewing =
            PrintRouter::engine().preview(html_scrub::inert(html_), width - 16, std::max<double>(ratio, 2.0));
        shot = co_await previewing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != generation_) co_return;
    if (failure) {
        error_ = Crash::describe(failure);
        pane_->setError(error_);
        co_return;
    }
    shot_ = shot;
    error_.reset();
    pane_->setShot(shot_);
    pane_->setError(std::nullopt);
}
