/*
 * Assembles a new row and returns it without a parent, so the caller has to place it. The back
 * button and the actions keep their own width, while the text column between them takes whatever
 * is left.
 */
#include "ui/parts/header_row.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/log/uncaught.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/pop_guard.h"
#include "ui/parts/back_icon.h"

QWidget* headerRow(const QString& title, const std::optional<QString>& subtitle,
                   const QList<QWidget*>& actions, bool back) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (back) {
        auto* btn = new RoundBtn(backIcon(), {}, 38, 20);
        btn->setObjectName(QStringLiteral("header-back"));
        // The handler holds the button weakly, so a tap that arrives after the button is gone does
        // nothing.
        btn->setOnTap([b = QPointer<QWidget>(btn)] {
            if (b) Uncaught::spawn(maybePop(b));
        });
        box->addWidget(btn, 0, Qt::AlignVCenter);
        box->addSpacing(10);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* head = new KitText(title, [] { return T::bold(17, C::onDeep()); });
    head->setObjectName(QStringLiteral("header-title"));
    head->setWrap(false);
    head->setMaxLines(1);
    texts->addWidget(head);
    // A missing and an empty subtitle are treated alike: no label is made, so no blank line takes
    // up height under the title.
    if (subtitle && !subtitle->isEmpty()) {
        auto* sub = new KitText(*subtitle, [] { return T::reg(12.5, C::onDeepMuted()); });
        sub->setObjectName(QStringLiteral("header-subtitle"));
        sub->setWrap(false);
        sub->setMaxLines(1);
        texts->addWidget(sub);
    }
    box->addLayout(texts, 1);
    for (QWidget* action : actions) {
        box->addSpacing(6);
        // Adding the action makes it a child of the row, and Qt hides a widget when its parent
        // changes, so show has to come after this.
        box->addWidget(action, 0, Qt::AlignVCenter);
        action->show();  // it may come from a previous row, which hid it when it let go
    }
    return row;
}
