/*
 * Builds the two widgets a live search needs, a text field and a tappable result row. A field can
 * be rebuilt under a running search: the old text is read first, then the old field goes and a new
 * one takes its text and its place.
 */
#include "ui/pages/quick_visit/quick_search.h"

#include <QVBoxLayout>

#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"

namespace quick_search {

Field* field(const QString& hint, const QString& key) {
    FieldOptions o;
    o.hint = hint;
    o.noSuggestions = true;
    auto* f = new Field(QString(), o);
    f->setObjectName(key);
    return f;
}

Field* remade(Field* old, const QString& hint, const QString& key, QVBoxLayout* into, QObject* context,
              std::function<void(const QString&)> onChanged) {
    const QString typed = old ? old->text() : QString();
    // The delete is immediate, so a handler of the old field's own signal must not call this.
    delete old;
    Field* made = field(hint, key);
    made->setText(typed);
    // Connected only after the text is back, so restoring it never calls onChanged.
    QObject::connect(made, &Field::changed, context, std::move(onChanged));
    into->insertWidget(0, made);
    return made;
}

QWidget* hitRow(const QString& text, std::function<void()> onTap, bool accent, const QString& key) {
    auto* label =
        new KitText(text, [accent] { return accent ? T::semi(14, C::accent()) : T::reg(14, C::ink()); });
    label->setMaxLines(2);
    auto* row = new EdgeBox(label, QMargins(12, 9, 12, 9), std::nullopt, C::lineSoft(), std::move(onTap));
    row->setObjectName(key);
    return row;
}

}  // namespace quick_search
