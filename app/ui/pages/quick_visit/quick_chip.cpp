#include "ui/pages/quick_visit/quick_chip.h"

#include <QHBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"

namespace {

constexpr int kQchipRemoveGlyph = 57676;  // "close"

QWidget* qchipRow(const QString& label, std::function<void()> onRemove, const QString& key) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto* text = new KitText(label, [] { return T::reg(13, C::ink()); });
    text->setWrap(false);
    text->setObjectName(key + QStringLiteral("-text"));
    line->addWidget(text);
    auto* remove = new IconBtn(kQchipRemoveGlyph, std::move(onRemove));
    remove->setIconSize(15);
    remove->setFixedSize(26, 24);
    remove->setTip(L::t(QStringLiteral("cancel")));
    remove->setObjectName(key + QStringLiteral("-remove"));
    line->addWidget(remove);
    return row;
}

}  // namespace

QuickChip::QuickChip(const QString& label, std::function<void()> onRemove, const QString& key,
                     QWidget* parent)
    : EdgeBox(qchipRow(label, std::move(onRemove), key), QMargins(10, 2, 2, 2), C::accentSoft(), C::accent(),
              {}, parent) {
    setObjectName(key);
}
