/*
 * Shows one text report in two states, decided by whether report_ holds a value: a busy bar with
 * the copy button disabled, or the text with copy and clear at hand. Loading empties report_,
 * redraws, waits for SyncTrace and redraws with the result; clearing asks first, empties the trace
 * and then loads again. Header and body are built anew from report_ on each redraw, so no widget
 * pointers are kept. Loads can overlap, and the counter loads_ lets only the newest one deliver.
 */
#include "ui/pages/logs/sync_log_page.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_trace.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr double kSyncLogPoints = 11.5;

// Qt tries the families in order and can fall back per character, so Arabic text may come from the
// last one when the first two lack it; the style hint guides the choice when none is installed.
QFont syncLogFont() {
    QFont f;
    f.setFamilies(
        {QStringLiteral("monospace"), QStringLiteral("Consolas"), QStringLiteral("IBM Plex Sans Arabic")});
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(kSyncLogPoints);
    return f;
}

}  // namespace

SyncLogPage::SyncLogPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("syncLogPage"));
    redraw();
    Uncaught::spawn(load());
}

void SyncLogPage::changeEvent(QEvent* e) {
    // Labels are translated while the widgets are built, so a new language needs a redraw; the
    // report text itself is shown again as it was made.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

void SyncLogPage::redraw() {
    // The button handlers hold a QPointer instead of this, so a press that arrives after the page
    // is gone does nothing.
    QPointer<SyncLogPage> self(this);
    auto* copying = new Btn(L::t(QStringLiteral("net.copy")), BtnKind::ghost);
    copying->setObjectName(QStringLiteral("syncLogCopy"));
    copying->setHeight(36);
    // Copying before the report is made would put nothing on the clipboard and still say "Copied".
    copying->setEnabled(report_.has_value());
    if (report_)
        copying->setOnPressed([self] {
            if (self) Uncaught::spawn(self->copy());
        });
    setHeader(new ClinicHeader(L::t(QStringLiteral("synclog.title")), std::nullopt, {copying}));

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 12, 12, 16);
    col->setSpacing(8);
    if (!report_) {
        col->addWidget(page_parts::busyBar(QStringLiteral("syncLogBusy"), 4));
        col->addStretch();
        setBody(body);
        return;
    }
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("syncLogText"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(syncLogFont());
    // The report mixes Arabic steps with paths and times; each line finds its own direction.
    text->setLayoutDirection(Qt::LeftToRight);
    text->setPlainText(*report_);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                       "border-radius: 10px; padding: 6px; }")
                            .arg(C::coat().name(), C::ink().name(), C::line().name()));
    col->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    auto* clearing = new Btn(L::t(QStringLiteral("synclog.clear")), BtnKind::plain);
    clearing->setObjectName(QStringLiteral("syncLogClear"));
    clearing->setKind(BtnKind::danger);
    clearing->setOnPressed([self] {
        if (self) Uncaught::spawn(self->clear());
    });
    row->addWidget(clearing);
    row->addStretch();
    col->addLayout(row);
    setBody(body);
}

QCoro::Task<> SyncLogPage::load() {
    QPointer<SyncLogPage> self(this);
    // If a second load starts while the first waits, loads_ goes from 1 to 2 and the first, still
    // holding 1, ends without touching report_.
    const int mine = ++loads_;
    report_.reset();
    redraw();
    QString made;
    try {
        auto making = SyncTrace::exportText();
        made = co_await making;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        Crash::log(failure, QStringLiteral("SyncLog.Load"));
        // The description takes the report's place, so the busy state ends after a failure too and
        // the text can be copied.
        made = Crash::describe(failure);
    }
    // A clear started meanwhile makes a newer report; this one would show the cleared lines.
    if (!self || mine != loads_) co_return;
    report_ = made;
    redraw();
}

QCoro::Task<> SyncLogPage::copy() {
    if (!report_) co_return;
    QGuiApplication::clipboard()->setText(*report_);
    auto telling = dialogs::alert(this, L::t(QStringLiteral("done")), L::t(QStringLiteral("net.copied")));
    co_await telling;
}

QCoro::Task<> SyncLogPage::clear() {
    QPointer<SyncLogPage> self(this);
    dialogs::ConfirmOptions o;
    o.yes = L::t(QStringLiteral("yes"));
    o.no = L::t(QStringLiteral("no"));
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("synclog.clear")),
                                   L::t(QStringLiteral("synclog.clearAsk")), o);
    const bool yes = co_await asking;
    // The page may be gone once the dialog closes, so self is tested before any member is used; a
    // "no" leaves log and report as they are.
    if (!self || !yes) co_return;
    auto clearing = SyncTrace::clear();
    co_await clearing;
    if (!self) co_return;
    auto loading = load();
    co_await loading;
}
