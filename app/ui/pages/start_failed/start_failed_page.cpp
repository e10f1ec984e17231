/*
 * Shows a failed start as a scrollable, centred column with a message, a foldable error
 * description and two buttons. One button runs the supplied retry task, the other opens the data
 * repair dialog for the same error. The constructor builds the widgets first and then fills in
 * texts, colours and the busy state, since those methods use the widgets without checking for
 * null. Later a language change renews the texts and a rebuild event renews the colours.
 */
#include "ui/pages/start_failed/start_failed_page.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/repair/data_repair_dialog.h"
#include "ui/parts/page_parts.h"

namespace {
QString colour(const QColor& c) {
    // HexArgb keeps the alpha channel, which the default name() format drops.
    return QStringLiteral("color: %1").arg(c.name(QColor::HexArgb));
}

void applyStyle(QWidget* w, const TextStyle& s) {
    w->setFont(s.font());
    w->setStyleSheet(colour(s.color));
}
}  // namespace

StartFailedPage::StartFailedPage(std::exception_ptr error, std::function<QCoro::Task<>()> retry,
                                 QWidget* parent)
    : QWidget(parent), error_(std::move(error)), retry_(std::move(retry)) {
    setObjectName(QStringLiteral("start-failed"));
    QScrollArea* scroll = page_parts::fillingScroll(this);

    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    // Wider windows leave the column at 460 and share the spare width on both sides; narrower ones
    // shrink it.
    column->setMaximumWidth(460);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setSpacing(12);
    // Together with the stretch after the buttons this keeps the content in the middle of the
    // height.
    col->addStretch(1);

    auto* icon = new QLabel(QString(QChar(0xE000)), column);  // error
    QFont iconFont(AppFonts::iconFamily());
    setLogicalSize(iconFont, 48);
    icon->setFont(iconFont);
    icon->setObjectName(QStringLiteral("start-failed-icon"));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);

    icon_ = icon;
    title_ = new QLabel(column);
    safe_ = new QLabel(column);
    for (QLabel* l : {title_, safe_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        // Plain text stops Qt from guessing the format, so angle brackets in a text are shown as
        // written.
        l->setTextFormat(Qt::PlainText);
        col->addWidget(l);
    }

    detailsToggle_ = new QToolButton(column);
    detailsToggle_->setObjectName(QStringLiteral("start-details"));
    detailsToggle_->setCheckable(true);
    detailsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    detailsToggle_->setAutoRaise(true);

    // Described once here; a later language change leaves this text as it is.
    details_ = new QLabel(Crash::describe(error_), column);
    details_->setObjectName(QStringLiteral("start-details-text"));
    details_->setTextFormat(Qt::PlainText);
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The description is kept left to right and left aligned even when the application's language
    // runs the other way.
    details_->setLayoutDirection(Qt::LeftToRight);
    details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    details_->setVisible(false);
    connect(detailsToggle_, &QToolButton::toggled, details_, &QWidget::setVisible);
    col->addWidget(detailsToggle_);
    col->addWidget(details_);

    retryButton_ = new QPushButton(column);
    retryButton_->setObjectName(QStringLiteral("start-retry"));
    retryButton_->setMinimumHeight(48);
    retryButton_->setDefault(true);
    repairButton_ = new QPushButton(column);
    repairButton_->setObjectName(QStringLiteral("start-repair"));
    repairButton_->setMinimumHeight(44);
    repairButton_->setFlat(true);
    col->addWidget(retryButton_);
    col->addWidget(repairButton_);
    col->addStretch(1);
    scroll->setWidget(page);

    // The clicked signal can't wait for a coroutine, so the task is handed over to run by itself.
    // The page as context object ends the connection when the page is destroyed.
    connect(retryButton_, &QPushButton::clicked, this, [this] { Uncaught::spawn(tryAgain()); });
    connect(repairButton_, &QPushButton::clicked, this,
            [this] { Uncaught::spawn(showDataRepair(this, error_)); });
    applyTexts();
    applyStyles();
    setBusy(false);
}

void StartFailedPage::applyStyles() {
    icon_->setStyleSheet(colour(C::danger()));
    applyStyle(title_, T::semi(18));
    applyStyle(safe_, T::reg(13.5, C::muted()));
    applyStyle(detailsToggle_, T::semi(13, C::muted()));
    applyStyle(details_, T::reg(12, C::muted()));
}

bool StartFailedPage::event(QEvent* event) {
    // The colours are written into the style sheets as fixed values, so they don't follow a theme
    // change until they are written again.
    if (event->type() == RebuildEvent::kind()) applyStyles();
    return QWidget::event(event);
}

void StartFailedPage::applyTexts() {
    title_->setText(L::t(QStringLiteral("err.start")));
    safe_->setText(L::t(QStringLiteral("rep.safe")));
    detailsToggle_->setText(L::t(QStringLiteral("rep.details")));
    retryButton_->setText(L::t(QStringLiteral("err.retry")));
    repairButton_->setText(L::t(QStringLiteral("rep.title")));
}

void StartFailedPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) applyTexts();
    QWidget::changeEvent(event);
}

void StartFailedPage::setBusy(bool busy) {
    busy_ = busy;
    // Repair is disabled along with retry, so the dialog can't be opened from here while a start
    // is running.
    retryButton_->setEnabled(!busy);
    repairButton_->setEnabled(!busy);
}

QCoro::Task<> StartFailedPage::tryAgain() {
    // A second call during a running retry ends here, even if it does not come from the disabled
    // button.
    if (busy_) co_return;
    setBusy(true);
    // The page may be destroyed while the retry runs, for example when a successful start replaces
    // it. After the wait, members may be reached through this pointer alone, which is null by
    // then.
    QPointer<StartFailedPage> self(this);
    auto retrying = retry_();
    co_await retrying;
    if (self) self->setBusy(false);
}
