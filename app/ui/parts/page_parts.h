#pragma once
// Small pieces the screens are laid out with: texts in the kit's styles, a switch
// tile, a selectable chip, a busy bar and the scrolling column of a page's body.
#include <QString>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/field.h"

class QCheckBox;
class QScrollArea;
class QVBoxLayout;
class KitText;
class ChipFace;

namespace page_parts {

// A wrapping plain text at `size`, in the muted colour or the ink colour, semi-bold when `semi`.
NUV_APP_EXPORT KitText* muted(const QString& text, double size);
NUV_APP_EXPORT KitText* ink(const QString& text, double size, int weight = 400);
// A title (semi-bold 14) over a muted hint (12) beside a switch; the switch carries `key`.
NUV_APP_EXPORT QWidget* switchTile(const QString& title, const QString& hint, bool on, bool enabled,
                                   const QString& key, std::function<void(bool)> onToggled);
// A chip that shows a check mark and the accent when chosen.
NUV_APP_EXPORT ChipFace* choiceChip(const QString& text, bool chosen, const QString& key,
                                    std::function<void()> onTap);
// An endless progress bar `thickness` high, as wide as its place; it carries `key`.
NUV_APP_EXPORT QWidget* busyBar(const QString& key, int thickness = 6);
// The body of a screen while what it shows is being read: a bar across its middle, carrying `key`.
NUV_APP_EXPORT QWidget* listLoadingBody(const QString& key = QString());
// The text a page shows in place of what could not be loaded (muted, centred); it carries `key`.
NUV_APP_EXPORT KitText* failedText(const QString& text, const QString& key);
// A body that is only a busy bar (carrying `busyKey`) at its top, shown while a page loads.
NUV_APP_EXPORT QWidget* waitingBody(const QString& busyKey);
// Runs `job` at the next turn of the event loop, unless `owner` is gone by then: a screen remade from
// a handler of one of its own widgets, which must not be deleted under it.
NUV_APP_EXPORT void later(QObject* owner, std::function<void()> job);
// A field carrying `key` as its object name.
NUV_APP_EXPORT Field* keyedField(const QString& key, const QString& text, FieldOptions options);
// A frameless scroll area that fills `owner` and sizes what it shows to its width.
NUV_APP_EXPORT QScrollArea* fillingScroll(QWidget* owner);
// The column of a sheet that scrolls over the sheet's own background, inside a filling scroll area,
// padded as the sheets' bodies are.
NUV_APP_EXPORT QVBoxLayout* sheetColumn(QWidget* owner);
// A scroll area over a column padded as the pages' bodies are; the column's layout is returned.
NUV_APP_EXPORT QScrollArea* scrollColumn(QVBoxLayout** column, int spacing = 10);
// Shows the vertical bar of `area` (filled, about to be laid out `width` wide) from its first layout
// when its column is taller than `room` beside the bar, so the column is laid out and painted once at
// the width it keeps; the bar comes and goes with the column's height again after that layout.
NUV_APP_EXPORT void barFromStartWhenTaller(QScrollArea* area, int width, int room);

// One item of an editor's list: its initials avatar, its name over a muted line of its facts, an edit
// button and a removing one (both inert while `enabled` is false), highlighted while it is the item
// being edited. Keys: "<prefix>Card-<name>", "<prefix>Line-<name>", "<prefix>Edit-<name>" and
// "<prefix><removeKey>-<name>".
struct ItemCard {
    QWidget* avatar = nullptr;  // the item's picture; the card takes it
    QString prefix;
    QString id;
    QString name;
    QString facts;
    QString removeKey;
    QString removeTip;
    std::function<void()> onEdit;
    std::function<void()> onRemove;
    bool enabled = true;
    bool current = false;
};
NUV_APP_EXPORT QWidget* itemCard(const ItemCard& item);

}  // namespace page_parts
