/*
 * Shows the network log as it stood at the last redraw: a summary, a card per path, then the
 * latest exchanges as raw lines. redraw() builds header and body anew from one NetLog snapshot,
 * and runs at construction, on a language change, after a copy and after clearing. The page keeps
 * no entries itself; its own state is whether a copy is running and whether one has succeeded.
 */
#include "ui/pages/logs/net_log_page.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/net_log.h"
#include "core/log/uncaught.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/pages/logs/net_log_lines.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr QRgb kNetFailRed = 0xFFB22222;

// The text is set left to right whatever the interface language, since it holds paths and figures.
// An empty key leaves the object unnamed.
KitText* netLogText(const QString& text, KitText::Style style, const QString& key = {}) {
    auto* t = new KitText(text, std::move(style));
    t->setLtr(true);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

}  // namespace

NetLogPage::NetLogPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("netLogPage"));
    redraw();
}

void NetLogPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

// The header is rebuilt along with the body because the copy button's label depends on copied_ and
// on the language.
void NetLogPage::redraw() {
    QPointer<NetLogPage> self(this);
    auto* copying =
        new Btn(L::t(copied_ ? QStringLiteral("net.copied") : QStringLiteral("net.copy")), BtnKind::ghost);
    copying->setObjectName(QStringLiteral("netLogCopy"));
    copying->setHeight(36);
    copying->setOnPressed([self] {
        if (self) Uncaught::spawn(self->copy());
    });
    auto* clearing = new Btn(L::t(QStringLiteral("net.clear")), BtnKind::ghost);
    clearing->setObjectName(QStringLiteral("netLogClear"));
    clearing->setHeight(36);
    clearing->setOnPressed([self] {
        if (self) self->clear();
    });
    setHeader(new ClinicHeader(L::t(QStringLiteral("net.title")), std::nullopt, {copying, clearing}));

    // One snapshot serves the summary, the cards and the raw lines, so they agree with each other
    // even if exchanges are logged meanwhile.
    const QList<NetLogEntry> entries = NetLog::snapshot();
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col, 8);
    area->widget()->setLayoutDirection(Qt::LeftToRight);
    // An empty log shows the hint alone: byPath() then returns no blocks, and the raw section
    // below is skipped.
    if (entries.isEmpty()) {
        col->addWidget(new HintText(QStringLiteral("net.empty"), [] { return T::reg(13, C::muted()); }));
    } else {
        col->addWidget(netLogText(
            NetLog::summary(entries), [] { return T::semi(13, C::ink()); }, QStringLiteral("netLogSummary")));
    }
    int n = 0;
    for (const net_log_lines::PathBlock& b : net_log_lines::byPath(entries)) {
        auto* inner = new QWidget;
        auto* lines = new QVBoxLayout(inner);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(netLogText(b.path, [] { return T::bold(13, C::ink()); }));
        lines->addWidget(netLogText(
            b.figures, [] { return T::reg(12, C::muted()); }, QStringLiteral("netLogGroup-") + b.path));
        CoatCardOptions o;
        o.radius = 12;
        o.shadow = false;
        o.padding = QMargins(10, 10, 10, 10);
        auto* card = new CoatCard(inner, o);
        // Cards are numbered by rank, so "netLogBlock-0" is the path with the largest total time;
        // the figures inside are named by path.
        card->setObjectName(QStringLiteral("netLogBlock-%1").arg(n++));
        col->addWidget(card);
    }
    if (!entries.isEmpty()) {
        col->addWidget(netLogText(
            L::t(QStringLiteral("net.rawTitle")), [] { return T::semi(13, C::ink()); },
            QStringLiteral("netLogRawTitle")));
        auto* raw = new QWidget;
        raw->setObjectName(QStringLiteral("netLogRaw"));
        auto* rows = new QVBoxLayout(raw);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(3);
        // Only the last rawLines entries are shown, newest first. If rawLines were 20, 50 entries
        // would give from = 30 and rows 49 down to 30; with fewer entries than that, `from` is 0.
        const qsizetype from = std::max<qsizetype>(0, entries.size() - rawLines);
        for (qsizetype i = entries.size() - 1; i >= from; --i) {
            // The style lambda captures the flag by value, because `entries` is gone once redraw()
            // returns.
            const bool failed = entries[i].fail;
            rows->addWidget(netLogText(net_log_lines::rawLine(entries[i]), [failed] {
                return T::reg(11.5, failed ? C::mean(kNetFailRed) : C::muted());
            }));
        }
        col->addWidget(raw);
    }
    col->addStretch();
    setBody(area);
}

// Makes the report, puts it on the clipboard and redraws with the "copied" label. copying_ turns
// away a second press while a report is being made.
QCoro::Task<> NetLogPage::copy() {
    if (copying_) co_return;
    copying_ = true;
    QPointer<NetLogPage> self(this);
    std::exception_ptr failure;
    QString report;
    try {
        auto making = NetLog::exportText(ApiClient::baseUrl());
        report = co_await making;
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page was closed during the wait, nothing is copied and a failure is dropped.
    if (!self) co_return;
    // The flag is cleared before the exception is thrown again; otherwise one failure would block
    // every later copy.
    copying_ = false;
    if (failure) std::rethrow_exception(failure);
    QGuiApplication::clipboard()->setText(report);
    copied_ = true;
    redraw();
}

// Empties the shared log itself, not just this view, then redraws from it.
void NetLogPage::clear() {
    NetLog::clear();
    redraw();
}
