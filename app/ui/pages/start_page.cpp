#include "ui/pages/start_page.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"

StartPage::StartPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("start-page"));
    auto* col = new QVBoxLayout(this);
    col->addStretch(1);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(220);
    status_ = new QLabel(L::t(QStringLiteral("start.signingIn")), this);
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignCenter);
    col->addWidget(busy, 0, Qt::AlignHCenter);
    col->addWidget(status_);
    col->addStretch(1);
}

void StartPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) status_->setText(L::t(QStringLiteral("start.signingIn")));
    QWidget::changeEvent(event);
}
