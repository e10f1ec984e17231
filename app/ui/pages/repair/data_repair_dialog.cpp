/*
 * Shows a dialog that checks the data stored on the device and, after a failed check, offers to
 * start with fresh data. What it shows follows from its members: render() discards the scrolled
 * page and the button column and builds both again. A change is therefore made by setting members
 * first and then calling render(), directly or through setBusy(). The buttons start the coroutines
 * checkNow() and startFreshNow(), which look after each wait whether the dialog still exists,
 * because it deletes itself on closing. The functions at the end open the dialog and wait for it
 * to close.
 */
#include "ui/pages/repair/data_repair_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/data_repair.h"
#include "data/local/local_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"

namespace {

constexpr int kRepairIcon = 58355;
constexpr int kFreshIcon = 61584;
// render() also works out the text width from this and the padding, so the layout margins and that
// sum must stay in step.
constexpr int kRepairWidth = 420;
constexpr int kRepairPadding = 24;
// The tallest the scrolling part grows before it scrolls.
constexpr int kRepairMaxBody = 460;

KitText* repairText(const QString& key, const QString& text, KitText::Style style, QWidget* parent) {
    auto* t = new KitText(text, std::move(style), parent);
    t->setObjectName(key);
    return t;
}

// A soft box holding one message in the strong colour of its kind. A plain frame, so that the
// message's height for the dialog's width reaches the layout and a third line is never cut.
QWidget* repairBox(const QString& key, const QString& text, QColor fill, std::function<QColor()> ink,
                   QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(key);
    // The selector names this one frame, so the fill and the rounding do not spread to frames
    // nested inside it. HexArgb keeps the colour's alpha, as in #80000000 for half-transparent
    // black.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }")
                           .arg(key, fill.name(QColor::HexArgb)));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 10, 12, 10);
    auto* label = new KitText(
        text, [ink] { return T::semi(13.5, ink()); }, box);
    label->setObjectName(key + QStringLiteral("-text"));
    inner->addWidget(label);
    return box;
}

}  // namespace

// The error is only stored here; detail() turns it into text when the content is first built.
// Without a context the dialog has no parent window.
DataRepairDialog::DataRepairDialog(QWidget* context, std::exception_ptr error)
    : QDialog(context ? context->window() : nullptr), error_(std::move(error)) {
    setObjectName(QStringLiteral("repair-dialog"));
    // The object goes away after closing, so nothing may use a plain pointer to it after waiting
    // for the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kRepairWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kRepairPadding, kRepairPadding, kRepairPadding, 16);
    outer->setSpacing(16);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left unfilled so that the colour painted by paintEvent() shows through behind the content.
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);
    // render() adds the button column to box_ and fills scroll_, so both must be set before it is
    // called.
    box_ = outer;
    render();
}

// Does nothing on purpose: Escape and the window's own close button both end up here, so neither
// closes the dialog. The close button below calls done() directly instead.
void DataRepairDialog::reject() {}

void DataRepairDialog::changeEvent(QEvent* event) {
    // Texts are translated while the widgets are being built, so a new language needs a full
    // rebuild.
    if (event->type() == QEvent::LanguageChange) render();
    QDialog::changeEvent(event);
}

bool DataRepairDialog::event(QEvent* event) {
    if (event->type() == RebuildEvent::kind()) render();
    return QDialog::event(event);
}

void DataRepairDialog::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), C::coat());
}

// Describes the error once and keeps the text. detailMade_ tells "not asked yet" from "asked, and
// there is no text"; code that puts its own text into detail_ sets the flag too, so that error_
// cannot overwrite it.
const std::optional<QString>& DataRepairDialog::detail() {
    if (!detailMade_) {
        detailMade_ = true;
        if (error_) detail_ = Crash::describe(error_);
    }
    return detail_;
}

// Renders even when the flag does not change, and the coroutines rely on that: members they set
// just before this call appear through it.
void DataRepairDialog::setBusy(bool on) {
    busy_ = on;
    render();
}

// Returns a page without a parent; render() hands it to the scroll area, which then owns it.
QWidget* DataRepairDialog::buildContent() {
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* title = new QWidget(page);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GlyphBox(
        kRepairIcon, 22, [] { return C::accent(); }, title));
    row->addWidget(repairText(
                       QStringLiteral("repair-title"), L::t(QStringLiteral("rep.title")),
                       [] { return T::bold(16); }, title),
                   1);
    col->addWidget(title);
    col->addSpacing(14);

    if (error_ || notChosen_) {
        col->addWidget(repairText(
            QStringLiteral("repair-cant"), L::t(QStringLiteral("rep.cant")),
            [] { return T::semi(14, C::danger()); }, page));
        col->addSpacing(6);
    }
    col->addWidget(repairText(
        QStringLiteral("repair-intro"), L::t(QStringLiteral("rep.intro")),
        [] { return T::reg(13.5, C::ink()); }, page));
    col->addWidget(repairText(
        QStringLiteral("repair-safe"), L::t(QStringLiteral("rep.safe")),
        [] { return T::reg(13, C::muted()); }, page));

    // result_ has three states. Before the first check it is empty and equals neither true nor
    // false, so no box appears. After a fresh start doneText_ takes precedence over the two fixed
    // texts.
    if (result_ == true) {
        const QString text =
            doneText_ ? *doneText_
                      : L::t(nothingSaved_ ? QStringLiteral("rep.none") : QStringLiteral("rep.ok"));
        col->addSpacing(12);
        col->addWidget(repairBox(
            QStringLiteral("repair-ok"), text, C::successSoft(), [] { return C::success(); }, page));
    } else if (result_ == false) {
        col->addSpacing(12);
        col->addWidget(repairBox(
            QStringLiteral("repair-bad"), L::t(QStringLiteral("rep.bad")), C::dangerSoft(),
            [] { return C::danger(); }, page));
    }

    const std::optional<QString>& shown = detail();
    if (shown && !shown->isEmpty()) {
        col->addSpacing(8);
        // The expander: its arrow and caption, in the reading direction.
        auto* toggle = new KitTap(page);
        toggle->setObjectName(QStringLiteral("repair-details"));
        toggle->setCursor(Qt::PointingHandCursor);
        auto* toggleRow = new QHBoxLayout(toggle);
        toggleRow->setContentsMargins(0, 2, 0, 2);
        toggleRow->setSpacing(4);
        toggleRow->addWidget(new GlyphBox(
            detailOpen_ ? glyph::kExpandLess : glyph::kExpandMore, 18, [] { return C::muted(); }, toggle));
        toggleRow->addWidget(new KitText(
            L::t(QStringLiteral("rep.details")), [] { return T::semi(13, C::muted()); }, toggle));
        toggleRow->addStretch(1);
        col->addWidget(toggle);
        auto* text = new QLabel(*shown, page);
        text->setObjectName(QStringLiteral("repair-details-text"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Technical text reads left to right in every language.
        text->setLayoutDirection(Qt::LeftToRight);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setFont(T::reg(12).font());
        text->setStyleSheet(QStringLiteral("color: %1").arg(C::muted().name(QColor::HexArgb)));
        text->setVisible(detailOpen_);
        col->addWidget(text);
        // The rebuild replaces the very toggle whose handler is running, which works because
        // render() puts off deleting the old page.
        toggle->setOnTap([this] {
            detailOpen_ = !detailOpen_;
            render();
        });
    }

    if (busy_) {
        col->addSpacing(12);
        auto* ring = new BusyRing(26, page);
        ring->setObjectName(QStringLiteral("busy-ring"));
        col->addWidget(ring, 0, Qt::AlignHCenter);
    }
    // A failed check stores the same text in both members, and then the details alone carry it. If
    // the check fails with "A" and the fresh start then fails with "B", detail_ becomes "B" and
    // "A" is shown here.
    if (checkText_ && checkText_ != detail_) {
        col->addSpacing(8);
        auto* text = repairText(
            QStringLiteral("repair-check-text"), *checkText_, [] { return T::reg(12, C::muted()); }, page);
        text->setLtr(true);
        col->addWidget(text);
    }
    // Takes up spare height, so the content stays at the top.
    col->addStretch(1);
    return page;
}

QWidget* DataRepairDialog::buildButtons() {
    auto* holder = new QWidget(this);
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto add = [&](const QString& key, const QString& captionKey, BtnKind kind, std::optional<int> icon,
                   std::function<void()> action) {
        auto* b = new Btn(L::t(captionKey), kind, holder);
        b->setObjectName(key);
        b->setIcon(icon);
        b->setFullWidth(true);
        // While busy no button gets an action, not even the close button. As reject() does nothing
        // either, the user cannot close the dialog in the middle of a run.
        if (!busy_) b->setOnPressed(std::move(action));
        col->addWidget(b);
    };
    // Offered before the first check and again after a failed one; a good result removes it.
    if (result_ != true)
        add(QStringLiteral("repair-check"), QStringLiteral("rep.check"), BtnKind::primary, kRepairIcon,
            [this] { Uncaught::spawn(checkNow()); });
    // Starting fresh needs a failed check first and is not offered on the demo's store.
    if (result_ == false && !LocalStore::demo())
        add(QStringLiteral("repair-fresh"), QStringLiteral("rep.fresh"), BtnKind::danger, kFreshIcon,
            [this] { Uncaught::spawn(startFreshNow()); });
    add(QStringLiteral("repair-close"), QStringLiteral("close"), BtnKind::ghost, std::nullopt,
        [this] { done(QDialog::Accepted); });
    return holder;
}

void DataRepairDialog::render() {
    setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(L::t(QStringLiteral("rep.title")));
    // takeWidget() is needed because setWidget() would delete the old page at once, while a tap
    // handler inside it may still be running. Hiding it and using deleteLater() removes it from
    // view now and frees it once control is back in the event loop. On the first call there is no
    // old page.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget* page = buildContent();
    scroll_->setWidget(page);
    // Needed again after setWidget(), which switches the page's background filling on.
    page->setAutoFillBackground(false);
    // The old column stays in the layout until it is deleted, but a hidden widget takes no room
    // there.
    if (buttons_) {
        buttons_->hide();
        buttons_->deleteLater();
    }
    buttons_ = buildButtons();
    box_->addWidget(buttons_);
    // Wrapped text has a height that depends on its width, so the page is measured at 420 - 2 * 24
    // = 372. A wanted height of 300 is used as it is, while 700 is cut to 460 and the rest
    // scrolls.
    const int inner = kRepairWidth - 2 * kRepairPadding;
    const int wanted = page->layout()->hasHeightForWidth() ? page->layout()->heightForWidth(inner)
                                                           : page->sizeHint().height();
    scroll_->setMinimumHeight(std::min(wanted, kRepairMaxBody));
    adjustSize();
}

QCoro::Task<> DataRepairDialog::checkNow() {
    if (busy_) co_return;
    setBusy(true);
    QPointer<DataRepairDialog> self(this);
    QCoro::Task<DataRepair::Prepared> preparing = DataRepair::prepareFor();
    const DataRepair::Prepared prepared = co_await preparing;
    if (!self) co_return;
    // Three outcomes: the database is ready and gets checked, choosing it failed, or neither
    // holds, which counts as nothing saved and as a good result.
    if (prepared.ready) {
        QCoro::Task<std::pair<bool, QString>> checking = DataRepair::check();
        const auto [ok, text] = co_await checking;
        if (!self) co_return;
        result_ = ok;
        notChosen_ = false;
        checkText_ = ok ? std::nullopt : std::optional<QString>(text);
        if (!ok) {
            // The check's text replaces whatever the details showed before, including the error
            // the dialog was opened with.
            detail_ = text;
            detailMade_ = true;
        }
    } else if (prepared.failure) {
        // Not "nothing saved": the account's database could not even be chosen. The check stays on
        // offer and the reason is behind the details.
        notChosen_ = true;
        detail_ = Crash::describe(prepared.failure);
        detailMade_ = true;
    } else {
        nothingSaved_ = true;
        result_ = true;
    }
    setBusy(false);
}

// Counts the unsent entries, asks for confirmation with that count, and goes busy only after a
// yes. Until then nothing has been changed, so a no simply returns.
QCoro::Task<> DataRepairDialog::startFreshNow() {
    if (busy_) co_return;
    QPointer<DataRepairDialog> self(this);
    QCoro::Task<std::optional<qint64>> counting = LocalStore::unsentInFile();
    const std::optional<qint64> unsent = co_await counting;
    if (!self) co_return;
    QStringList lines{L::t(QStringLiteral("rep.freshAsk"))};
    // No value means the count is unknown and gets a warning of its own. A count of 3 adds the
    // line with 3, and 0 adds nothing.
    if (!unsent)
        lines << L::t(QStringLiteral("rep.unsentLost"));
    else if (*unsent >= 1)
        lines << L::f(QStringLiteral("rep.unsent"), {*unsent});
    // Drops texts that came back empty, which would otherwise leave blank lines in the question.
    lines.removeAll(QString());
    dialogs::ConfirmOptions buttons;
    buttons.yes = L::t(QStringLiteral("rep.fresh"));
    QCoro::Task<bool> asking =
        dialogs::confirm(this, L::t(QStringLiteral("rep.fresh")), lines.join(u'\n'), buttons);
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    setBusy(true);
    QCoro::Task<Settled<int>> starting = settle(DataRepair::startFresh());
    Settled<int> started = co_await starting;
    if (!self) co_return;
    if (started) {
        // A negative number adds the same warning as an unknown count, a positive one adds the
        // line with that number, and 0 leaves the plain message.
        const int carried = *started.value;
        result_ = true;
        QString done = L::t(QStringLiteral("rep.freshDone"));
        if (carried < 0)
            done += u'\n' + L::t(QStringLiteral("rep.unsentLost"));
        else if (carried > 0)
            done += u'\n' + L::f(QStringLiteral("rep.unsent"), {carried});
        doneText_ = done;
    } else {
        // result_ is left as it was, so after a failed check both the check and the fresh start
        // stay on offer, with the new reason in the details.
        detail_ = Crash::describe(started.failure);
        detailMade_ = true;
    }
    setBusy(false);
}

QCoro::Task<> showDataRepair(QWidget* context, std::exception_ptr error) {
    auto* dlg = new DataRepairDialog(context, std::move(error));
    QCoro::Task<int> open = dialog_wait::openAndWait(dlg);
    co_await open;
}

// Opens the dialog without an error, so it starts without the line that an error would add, and
// returns what asksSignIn() said at closing.
QCoro::Task<bool> showDataRepairSignedIn(QWidget* context) {
    auto* dlg = new DataRepairDialog(context, nullptr);
    // Read as it closes: the dialog deletes itself once closed.
    auto asks = std::make_shared<bool>(false);
    // finished is emitted while the dialog still exists. The flag is shared between this handler
    // and the coroutine, so it can be read after the dialog has gone.
    QObject::connect(dlg, &QDialog::finished, dlg, [dlg, asks] { *asks = dlg->asksSignIn(); });
    QCoro::Task<int> open = dialog_wait::openAndWait(dlg);
    co_await open;
    co_return *asks;
}
