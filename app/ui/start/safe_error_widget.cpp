/*
 * Runs a builder for part of a screen and, when it throws, passes the exception to a process-wide
 * hook and returns an amber warning row in the part's place. The hook sits in a function-local
 * static that the setter and the reporter both reach, without a lock. With no hook set, a reported
 * error is dropped and the row still appears.
 */
#include "ui/start/safe_error_widget.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

namespace {
std::function<void(std::exception_ptr)>& hook() {
    static std::function<void(std::exception_ptr)> h;
    return h;
}
constexpr QRgb kDarkAmber = 0xFF8A5A00;
}  // namespace

void setFrameworkErrorHook(std::function<void(std::exception_ptr)> h) {
    hook() = std::move(h);
}

void reportFrameworkError(std::exception_ptr error) {
    if (hook()) hook()(std::move(error));
}

QWidget* safeErrorWidget(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("safe-error"));
    auto* row = new QHBoxLayout(box);
    row->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(QString(QChar(0xE002)), box);  // warning
    QFont iconFont(AppFonts::iconFamily());
    iconFont.setPixelSize(18);
    icon->setFont(iconFont);
    icon->setStyleSheet(QStringLiteral("color: %1").arg(C::amber().name(QColor::HexArgb)));
    auto* text = new QLabel(L::t(QStringLiteral("err.part")), box);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(T::reg(13).font());
    text->setStyleSheet(QStringLiteral("color: %1").arg(QColor(kDarkAmber).name()));
    box->setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    row->addWidget(icon);
    row->addWidget(text);
    return box;
}

QWidget* buildGuarded(const std::function<QWidget*()>& build, QWidget* parent) {
    try {
        QWidget* w = build();
        // A null result is passed on as null: the placeholder stands in for a throw alone, so a
        // caller must expect null.
        if (parent && w) w->setParent(parent);
        return w;
    } catch (...) {
        reportFrameworkError(std::current_exception());
        return safeErrorWidget(parent);
    }
}
