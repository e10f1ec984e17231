/*
 * Shows a lab flag as a translated chip, with colours taken from labFlagColors each time look() is
 * called. The flag is kept so that the text can be looked up again when the language changes.
 */
#include "ui/lab_view/lab_flag_pill.h"

#include <QEvent>

#include "core/l10n/l10n.h"
#include "ui/lab_view/lab_flag_colors.h"

namespace {
// The flag completes the key, so "HH" looks up "lab.fHH"; an empty flag returns before any lookup.
QString flagPillText(const QString& flag) {
    return flag.isEmpty() ? QString() : L::t(QStringLiteral("lab.f") + flag);
}
}  // namespace

// The base is initialised before flag_, so the text is made before the flag is moved away.
LabFlagPill::LabFlagPill(QString flag, QWidget* parent)
    : ChipFace(flagPillText(flag), parent), flag_(std::move(flag)) {
    setObjectName(QStringLiteral("labFlag"));
    if (flag_.isEmpty()) {
        setFixedSize(0, 0);
        hide();
    }
}

ChipLook LabFlagPill::look() const {
    const auto [fore, back] = lab_view::labFlagColors(flag_);
    ChipLook l;
    l.radius = 9;
    l.padX = 8;
    l.padY = 2;
    l.fill = back;
    l.text = T::semi(11, fore);
    return l;
}

void LabFlagPill::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) setText(flagPillText(flag_));
    ChipFace::changeEvent(e);
}
