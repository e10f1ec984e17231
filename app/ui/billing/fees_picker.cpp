/*
 * Lets the user count services in a grid and returns them as charge lines, in a dialog on a wide
 * window and in a bottom sheet on a narrow one. `pickCharges` builds the frame around a FeesSheet
 * and waits for it to close. Inside the sheet, the search text and the "all" square decide which
 * services are shown, while the counts are kept by service id, so they survive a change of filter.
 * Each tap updates the counts, then the cell and the footer. The add button or the free-entry
 * square hands the result to the callback, which closes the frame.
 */
#include "ui/billing/fees_picker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/billing/lazy_grid.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/parts/service_square.h"

namespace {

constexpr int kFeesCloseGlyph = 58829;
constexpr int kFeesAllGlyph = 58819;   // apps
constexpr int kFeesFreeGlyph = 58313;  // edit

// The wide form: a box of at most 820 × 680, 24 from the window's edges, centred over it.
class FeesDialog : public QDialog {
  public:
    explicit FeesDialog(QWidget* context) : QDialog(context->window(), Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("feesPicker"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        box_ = new QVBoxLayout(this);
        box_->setContentsMargins(0, 0, 0, 0);
    }
    void setContent(QWidget* content) { box_->addWidget(content); }

  protected:
    // The box is sized on show, from the window as it is at that moment. The window's corner is
    // mapped to screen coordinates because a top-level dialog is placed in those. For a 1000 × 600
    // window the box is 820 × 552, set 90 from the sides and 24 from the top.
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        QWidget* window = parentWidget()->window();
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        const int w = qMin(820, area.width() - 48);
        const int h = qMin(680, area.height() - 48);
        setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    }
    // The translucent background leaves the dialog unpainted, so the rounded panel is drawn here
    // and the corners outside it stay clear.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 24, 24);
        p.fillPath(shape, C::bg());
    }

  private:
    QVBoxLayout* box_;
};

// The header and footer bars: the card surface edge to edge, the footer with its shadow.
CoatCard* feesBar(QWidget* content, bool shadow) {
    CoatCardOptions o;
    o.padding = QMargins();
    o.borderWidth = 0;
    o.radius = 0;
    o.shadow = shadow;
    return new CoatCard(content, o);
}

// `query` must already be in lower case, since only the names are lowered here. An empty query
// matches every service.
bool feesMatches(const MedServiceItem& s, const QString& query) {
    return query.isEmpty() || s.name.toLower().contains(query) || s.nameEn.toLower().contains(query);
}

}  // namespace

FeesSheet::FeesSheet(QList<MedServiceItem> offered, std::optional<QList<MedServiceItem>> more, bool dialog,
                     std::function<void(PickedCharges)> onDone, std::function<void()> onCancel,
                     QWidget* parent)
    : QWidget(parent), offered_(std::move(offered)), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("feesSheet"));
    // The longer list is kept only if it has more entries than the offered one. With 10 in both,
    // `more_` stays empty and the "all" square does not appear.
    if (more && more->size() > offered_.size()) more_ = std::move(more);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new QWidget;
    auto* headCol = new QVBoxLayout(head);
    headCol->setContentsMargins(16, 12, 12, 12);
    headCol->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new KitText(L::t(QStringLiteral("fee.title")), [] { return T::bold(17); }));
    auto* hint = new KitText(L::t(QStringLiteral("fee.hint")), [] { return T::reg(12.5, C::muted()); });
    hint->setWrap(true);
    hint->setMaxLines(2);
    texts->addWidget(hint);
    titleRow->addLayout(texts, 1);
    auto* close = new IconBtn(kFeesCloseGlyph, std::move(onCancel));
    close->setObjectName(QStringLiteral("feeClose"));
    close->setTip(L::t(QStringLiteral("cancel")));
    titleRow->addWidget(close, 0, Qt::AlignTop);
    headCol->addLayout(titleRow);
    FieldOptions searchOptions;
    searchOptions.hint = L::t(QStringLiteral("srv.search"));
    search_ = new Field({}, searchOptions);
    search_->setObjectName(QStringLiteral("feeSearch"));
    headCol->addWidget(search_);
    col->addWidget(feesBar(head, false));

    grid_ = new LazyGrid(dialog ? 4 : 2, kCellHeight, [this](int i) { return makeCell(i); });
    grid_->setObjectName(QStringLiteral("feeGrid"));
    col->addWidget(grid_, 1);

    auto* foot = new QWidget;
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 12, 16, 12);
    footRow->setSpacing(12);
    auto* sums = new QVBoxLayout;
    sums->setSpacing(0);
    linesText_ = new KitText({}, [] { return T::reg(12.5, C::muted()); });
    linesText_->setObjectName(QStringLiteral("feeLines"));
    sums->addWidget(linesText_);
    totalText_ = new KitText({}, [] { return T::bold(20); });
    totalText_->setObjectName(QStringLiteral("feeTotal"));
    totalText_->setLtr(true);
    sums->addWidget(totalText_);
    footRow->addLayout(sums, 1);
    add_ = new Btn({});
    add_->setObjectName(QStringLiteral("chPickAdd"));
    add_->setHeight(48);
    add_->setIcon(glyph::kTick);
    footRow->addWidget(add_);
    col->addWidget(feesBar(foot, true));

    connect(search_, &Field::changed, this, [this](const QString& text) {
        // Trimmed and lowered once here, in the form `feesMatches` expects; a query of spaces
        // alone becomes empty and shows the whole list.
        query_ = text.trimmed().toLower();
        refilter();
    });
    refilter();
    updateFooter();
}

// Rebuilds the visible list and tells the grid its number of cells: the matches, then the "all"
// square if it applies, then the free-entry square. Three matches with a longer list still
// unopened give 3 + 1 + 1 = 5 cells. With no match, the extra squares remain.
void FeesSheet::refilter() {
    const QList<MedServiceItem>& list = showAll_ && more_ ? *more_ : offered_;
    shown_.clear();
    for (const MedServiceItem& s : list)
        if (feesMatches(s, query_)) shown_ << s;
    const bool allSquare = more_ && !showAll_;
    grid_->setCount(int(shown_.size()) + (allSquare ? 1 : 0) + 1);
}

QWidget* FeesSheet::extraSquare(const QString& key, int icon, const QString& text,
                                std::function<void()> onTap) {
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->addStretch();
    box->addWidget(new GlyphBox(icon, 30, [] { return C::accent(); }), 0, Qt::AlignHCenter);
    auto* label = new KitText(text, [] { return T::semi(13); });
    label->setWrap(true);
    label->setMaxLines(2);
    label->setAlignment(Qt::AlignHCenter);
    box->addWidget(label);
    box->addStretch();
    CoatCardOptions o;
    o.radius = 16;
    o.shadow = false;
    o.semanticLabel = text;
    auto* card = new CoatCard(content, o, std::move(onTap));
    card->setObjectName(key);
    return card;
}

// The order must agree with the count set in `refilter`: services first, then "all", then free
// entry. With three matches, index 3 is the "all" square and index 4 the free one; once the full
// list is open, the free square comes right after the services.
QWidget* FeesSheet::makeCell(int index) {
    if (index < shown_.size()) {
        const MedServiceItem& s = shown_[index];
        ServiceSquareArgs args;
        args.service = s;
        args.count = counts_.value(s.id);
        // The service is captured by value, although `s` is a reference into `shown_`, because the
        // next `refilter` clears that list.
        args.onTap = [this, s] { count(s, +1); };
        args.onMinus = [this, s] { count(s, -1); };
        return new ServiceSquare(args);
    }
    if (more_ && !showAll_ && index == shown_.size())
        return extraSquare(QStringLiteral("chPickAll"), kFeesAllGlyph,
                           L::f(QStringLiteral("qk.moreFees"), {int(more_->size())}), [this] {
                               // The flag must change before `refilter`, which reads it to pick
                               // the source list and to drop this square. The search text still
                               // applies to the longer list.
                               showAll_ = true;
                               refilter();
                           });
    return extraSquare(QStringLiteral("chPickFree"), kFeesFreeGlyph, L::t(QStringLiteral("med.chFree")),
                       [this] { onDone_(result(true)); });
}

void FeesSheet::count(const MedServiceItem& service, int delta) {
    // The first tap on a service creates its entry at zero. A minus at zero stays at zero.
    int& n = counts_[service.id];
    n = delta > 0 ? n + delta : qBound(0, n + delta, 9999);
    // Only cells in the current filter are refreshed. The loop does not stop at the first match,
    // so an id listed twice shows the same count in both places.
    for (int i = 0; i < shown_.size(); ++i)
        if (shown_[i].id == service.id) grid_->refreshCell(i);
    updateFooter();
}

// Counts different services, not units: three of one and two of another make 2 lines. It walks
// `full()`, not the filtered `shown_`, as do the total and the result.
int FeesSheet::lines() const {
    int n = 0;
    for (const MedServiceItem& s : full())
        if (counts_.value(s.id) > 0) ++n;
    return n;
}

double FeesSheet::total() const {
    double sum = 0;
    for (const MedServiceItem& s : full()) sum += counts_.value(s.id) * s.price;
    // Rounded to two decimals, which also removes floating-point residue from the sum: 3 × 1.111
    // gives 3.33.
    return std::round(sum * 100) / 100;
}

PickedCharges FeesSheet::result(bool free) const {
    PickedCharges out;
    out.free = free;
    // Lines come out in the order of `full()`, not in the order of the taps. Name and price are
    // copied into the line, and services counted back down to zero are skipped.
    for (const MedServiceItem& s : full()) {
        const int n = counts_.value(s.id);
        if (n <= 0) continue;
        MedCharge line;
        line.SrvId = s.id;
        line.Text = s.label();
        line.Qty = n;
        line.Price = s.price;
        line.Discount = 0;
        out.lines << line;
    }
    return out;
}

void FeesSheet::updateFooter() {
    const int n = lines();
    linesText_->setText(L::f(QStringLiteral("fee.lines"), {n}));
    totalText_->setText(format::n0(total()));
    add_->setLabel(L::f(QStringLiteral("lab.pickAdd"), {n}));
    // The handler is set only while something is counted, so the add button cannot return an empty
    // choice. `result` runs at the press, not here, and so reads the counts of that moment.
    if (n > 0)
        add_->setOnPressed([this] { onDone_(result(false)); });
    else
        add_->setOnPressed({});
}

// Gives nullopt when the picker is closed without being accepted, which differs from an accepted
// free entry with no lines.
QCoro::Task<std::optional<PickedCharges>> pickCharges(QWidget* context, QList<MedServiceItem> offered,
                                                      std::optional<QList<MedServiceItem>> more) {
    const bool wide = context->window()->width() >= FeesSheet::kDialogWidth;
    QDialog* frame = nullptr;
    // Shared between this coroutine and the callback, so the choice outlives the frame, which may
    // delete itself on closing.
    auto picked = std::make_shared<std::optional<PickedCharges>>();
    auto finish = [picked](QDialog* dlg) {
        return [dlg, picked](PickedCharges out) {
            *picked = std::move(out);
            dlg->accept();
        };
    };
    // The two frames differ in the sheet's `dialog` flag, which gives four columns here and two in
    // the bottom sheet. Both close through the same accept and reject, so the code after the wait
    // need not know which one was used.
    if (wide) {
        auto* dlg = new FeesDialog(context);
        dlg->setContent(
            new FeesSheet(std::move(offered), std::move(more), true, finish(dlg), [dlg] { dlg->reject(); }));
        frame = dlg;
    } else {
        auto* sheet = new BottomSheet(
            context, QStringLiteral("feesPicker"), [] { return C::bg(); }, 0.9);
        sheet->setContent(new FeesSheet(std::move(offered), std::move(more), false, finish(sheet),
                                        [sheet] { sheet->reject(); }));
        frame = sheet;
    }
    auto closing = dialog_wait::openAndWait(frame);
    const int code = co_await closing;
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *picked;
}
