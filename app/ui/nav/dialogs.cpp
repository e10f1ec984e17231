/*
 * Builds each shared dialog as a KitDialog on the heap, fills in its content and buttons, and
 * awaits dialog_wait::openAndWait, whose int code it turns into the caller's result. Code 0 stands
 * for a cancel, a dismissal and a dialog destroyed unfinished alike, so callers cannot tell these
 * apart. The dialogs delete themselves on close: after the co_await the code uses only that int
 * and values copied out earlier, not the dialog or its children. Toasts and pages need no
 * KitDialog; they go to the context's window and to a Nav.
 */
#include "ui/nav/dialogs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/kit_dialog.h"
#include "ui/nav/nav.h"
#include "ui/parts/toast_bar.h"

namespace dialogs {

namespace {

// The message, its long form behind "more.details" in quick mode, and the points in quick mode.
QWidget* messageBlock(const QString& message, const QList<Point>& points) {
    // The area starts without a parent. The caller's setContent puts it into the dialog's layout,
    // which makes it a child of the dialog and so ties its lifetime to it.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* text = new MoreText(message, L::longOf(message), L::t(QStringLiteral("more.details")),
                              [] { return T::reg(14); });
    text->setObjectName(QStringLiteral("dialog-message"));
    box->addWidget(text);
    // Both conditions are needed: alert passes an empty list and so gets no chips, and outside
    // quick mode points that were given are left out, gap included.
    if (!points.isEmpty() && L::quick()) {
        box->addSpacing(10);
        auto* chips = new PointChips(points);
        chips->setObjectName(QStringLiteral("dialog-points"));
        box->addWidget(chips);
    }
    // Takes up the spare height, so a short message stays at the top of the area instead of being
    // spread over it.
    box->addStretch();
    area->setWidget(page);
    // The scroll area paints its widget's background by default; the dialog's colour shows through.
    page->setAutoFillBackground(false);
    return area;
}

// One entry of the action sheet.
class SheetEntry : public KitTap {
  public:
    // `lead` may be null. Otherwise adding it to the row makes it a child of the entry, so it is
    // deleted together with the sheet.
    SheetEntry(QWidget* lead, const QString& text, KitText::Style style, bool tick, QWidget* parent)
        : KitTap(parent) {
        setAccessibleName(text);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(12);
        if (lead) row->addWidget(lead);
        auto* label = new KitText(text, std::move(style), this);
        label->setWrap(false);
        // The stretch of 1 gives the label the spare width, which pushes the tick to the far end
        // of the row.
        row->addWidget(label, 1);
        if (tick) {
            auto* mark = new GlyphBox(
                glyph::kTick, 18, [] { return C::accent(); }, this);
            mark->setObjectName(QStringLiteral("sheet-tick"));
            row->addWidget(mark);
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintHighlight(p);
    }
};

}  // namespace

// The strings are taken by value: the coroutine frame keeps its own copies, so a temporary passed
// by the caller cannot dangle across the co_await. The result code is dropped, as "ok" and a
// dismissal mean the same here.
QCoro::Task<> alert(QWidget* context, QString title, QString message) {
    auto* dlg = new KitDialog(context, QStringLiteral("alert"), title);
    dlg->setContent(messageBlock(message, {}));
    dlg->addButton(QStringLiteral("alert-ok"), L::t(QStringLiteral("ok")), QDialog::Accepted);
    auto done = dialog_wait::openAndWait(dlg);
    co_await done;
}

QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, ConfirmOptions options) {
    auto* dlg = new KitDialog(context, QStringLiteral("confirm"), title);
    dlg->setContent(messageBlock(message, options.points));
    dlg->addButton(QStringLiteral("confirm-no"), options.no.value_or(L::t(QStringLiteral("no"))),
                   QDialog::Rejected);
    dlg->addButton(QStringLiteral("confirm-yes"), options.yes.value_or(L::t(QStringLiteral("yes"))),
                   QDialog::Accepted);
    auto done = dialog_wait::openAndWait(dlg);
    const int code = co_await done;
    // Accepted is 1, while the no button, a barrier tap and a dialog destroyed unfinished all give
    // 0 and so count as no.
    co_return code == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> prompt(QWidget* context, QString title, QString message,
                                           PromptOptions options) {
    auto* dlg = new KitDialog(context, QStringLiteral("prompt"), title);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // An empty message adds neither the text nor the gap, so the field follows the title directly.
    if (!message.isEmpty()) {
        auto* text = new KitText(
            message, [] { return T::reg(14); }, content);
        text->setObjectName(QStringLiteral("prompt-message"));
        box->addWidget(text);
        box->addSpacing(10);
    }
    FieldOptions fo;
    fo.hint = options.placeholder.value_or(QString());
    fo.keyboard = options.keyboard;
    fo.maxLength = options.maxLength;
    fo.autofocus = true;
    fo.obscure = options.obscure;
    auto* field = new Field(options.initial, fo, content);
    field->setObjectName(QStringLiteral("prompt-field"));
    box->addWidget(field);
    dlg->setContent(content);
    dlg->addButton(QStringLiteral("prompt-cancel"), L::t(QStringLiteral("cancel")), QDialog::Rejected);
    dlg->addButton(QStringLiteral("prompt-ok"), L::t(QStringLiteral("ok")), QDialog::Accepted);
    // Read the text as the dialog closes, while the field still exists.
    auto text = std::make_shared<QString>();
    // The lambda and this coroutine each hold a reference to the string, so it outlives the
    // dialog. With the field as receiver, the connection ends when the field does.
    QObject::connect(dlg, &QDialog::accepted, field, [text, field] { *text = field->text(); });
    // Enter takes the same way out as the ok button, so the handler above stores the text in both
    // cases.
    QObject::connect(field, &Field::submitted, dlg, &QDialog::accept);
    auto done = dialog_wait::openAndWait(dlg);
    const int code = co_await done;
    // "ok" on an empty field still returns a string, an empty one; only a cancel or a dismissal
    // gives nullopt.
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *text;
}

QCoro::Task<std::optional<int>> actionSheet(QWidget* context, QString title, QStringList labels,
                                            SheetOptions options) {
    // Result codes: 0 dismissed, 1 the destructive entry, 2 + i the label at i.
    auto* dlg = new KitDialog(context, QStringLiteral("actionSheet"), title);
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("sheet-list"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    auto* box = new QVBoxLayout(list);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Capturing by reference works because `add` is called only in this function, before the wait.
    // The tap handler outlives that, so it copies the dialog pointer and the code.
    auto add = [&](SheetEntry* e, const QString& key, int code) {
        e->setObjectName(key);
        e->setOnTap([dlg, code] { dlg->done(code); });
        box->addWidget(e);
    };
    if (options.destructive)
        add(new SheetEntry(
                nullptr, *options.destructive, [] { return T::semi(14, C::danger()); }, false, list),
            QStringLiteral("sheet-destructive"), 1);
    for (int i = 0; i < labels.size(); ++i) {
        // An absent position, or one outside the labels, ticks no entry.
        const bool on = options.selected && *options.selected == i;
        // The list may be shorter than the labels; an entry without a leading widget starts with
        // its text.
        QWidget* lead = i < options.leading.size() ? options.leading[i] : nullptr;
        KitText::Style st = on ? KitText::Style([] { return T::semi(14, C::accent()); })
                               : KitText::Style([] { return T::reg(14, C::ink()); });
        add(new SheetEntry(lead, labels[i], st, on, list), QStringLiteral("sheet-item-%1").arg(i), 2 + i);
    }
    // Leading elements past the labels have no entry to stand in.
    for (int i = labels.size(); i < options.leading.size(); ++i) delete options.leading[i];
    box->addStretch();
    area->setWidget(list);
    // Has to come after setWidget, which turns background filling on for the widget it is given.
    list->setAutoFillBackground(false);
    dlg->setContent(area);
    // KitDialog only caps the width at 420; fixing it keeps the sheet from shrinking to short
    // labels.
    dlg->setFixedWidth(420);
    dlg->addButton(QStringLiteral("sheet-cancel"), L::t(QStringLiteral("cancel")), 0);
    auto done = dialog_wait::openAndWait(dlg);
    const int code = co_await done;
    if (code == 1) co_return -1;
    // Takes off the offset that keeps labels clear of 0 and 1: the second label, at i = 1, closes
    // with 3 and comes back as 1.
    if (code >= 2) co_return code - 2;
    co_return std::nullopt;
}

void toast(QWidget* context, const QString& text) {
    QWidget* host = context ? context->window() : nullptr;
    if (!host) return;
    ToastBar::post(host, text);
}

QCoro::Task<QVariant> push(QWidget* context, QWidget* page) {
    Nav* nav = nullptr;
    // Starts at the context itself and stops at the first match, so the innermost of nested
    // navigators wins.
    for (QWidget* w = context; w && !nav; w = w->parentWidget()) nav = qobject_cast<Nav*>(w);
    if (!nav) nav = nav::appNav();
    if (!nav) {
        // The page is handed over by the caller in every case, so without a navigator it is
        // deleted here. The null result then looks the same as that of a page closed without a
        // value.
        delete page;
        co_return QVariant();
    }
    auto result = nav->push(page);
    co_return co_await result;
}

}  // namespace dialogs
