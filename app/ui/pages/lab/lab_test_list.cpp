/*
 * Draws the catalogue rows through a model, a delegate and a QListView, so no widget is made per
 * test. setTests() resets the model with the tests already filtered by the caller; the view then
 * asks the delegate to paint the visible rows, and the delegate pulls each line of text from the
 * model by role. Rows all have one fixed height, which both the layout and the painting rely on. A
 * click is turned back into its test and passed to the callback.
 */
#include "ui/pages/lab/lab_test_list.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/lab/lab_test_rows.h"

namespace {

constexpr int kLabRowPad = 14;
// With 8 pixels taken off above and below, 44 remain, which gives two lines of 22 each.
constexpr int kLabRowHeight = 60;

// The roles of a row's lines, under Qt::UserRole.
enum LabRowRole { kLabTitle = Qt::UserRole, kLabFacts, kLabNormal, kLabWomen };

struct LabRowLines {
    QString title, facts, normal, women;
};

class LabRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The height does not depend on the content, which is what setUniformItemSizes() in the
        // list's constructor requires.
        return {0, kLabRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The normal line keeps its left-to-right order inside a right-to-left row.
        const LabRowLines lines{index.data(kLabTitle).toString(), index.data(kLabFacts).toString(),
                                format::ltrRun(index.data(kLabNormal).toString()),
                                index.data(kLabWomen).toString()};
        // The painter is shared by all rows, so the direction, font and pen set below are put back
        // by restore() at the end.
        p->save();
        p->setLayoutDirection(option.direction);
        const bool rtl = option.direction == Qt::RightToLeft;
        // The painter mirrors these under a right-to-left direction.
        const Qt::Alignment leading = Qt::AlignLeft;
        const Qt::Alignment trailing = Qt::AlignRight;
        if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, C::accentSoft());
        const QRect box = option.rect.adjusted(kLabRowPad, 8, -kLabRowPad, -8);
        const int half = box.height() / 2;
        const QRect top(box.left(), box.top(), box.width(), half);
        // Takes the rest of the height, so an odd number of pixels loses none.
        const QRect bottom(box.left(), box.top() + half, box.width(), box.height() - half);
        const auto draw = [p](const TextStyle& style, const QRect& r, Qt::Alignment a, const QString& text) {
            p->setFont(style.font());
            p->setPen(style.color);
            p->drawText(r, static_cast<int>(a | Qt::AlignVCenter),
                        p->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        };
        // The trailing side takes what it needs, at most half the row.
        const TextStyle normalStyle = T::reg(12.5, C::ink());
        const TextStyle womenStyle = T::reg(12, C::muted());
        // Worked example for a box 372 wide: lines of 90 and 120 pixels give a side of 124, which
        // is below the half of 186, and after the gap of 12 the leading part gets 236. With no
        // text on this side the width is just the 4 spare pixels and the gap is dropped.
        const int side = std::min(box.width() / 2,
                                  std::max(QFontMetrics(normalStyle.font()).horizontalAdvance(lines.normal),
                                           QFontMetrics(womenStyle.font()).horizontalAdvance(lines.women)) +
                                      4);
        const int lead = box.width() - side - (side > 4 ? 12 : 0);
        // Rectangles are mirrored by hand here, unlike the alignment. QRect::right() is the last
        // pixel inside, hence the + 1: a box from 14 to 385 with a lead of 236 starts at 150 and
        // still ends at 385.
        const auto leadOf = [&](const QRect& r) {
            return rtl ? QRect(r.right() - lead + 1, r.top(), lead, r.height())
                       : QRect(r.left(), r.top(), lead, r.height());
        };
        const auto sideOf = [&](const QRect& r) {
            return rtl ? QRect(r.left(), r.top(), side, r.height())
                       : QRect(r.right() - side + 1, r.top(), side, r.height());
        };
        // A title without facts is centred over the full height instead of the upper half; the
        // normal value without a women's line is treated the same way below.
        draw(T::semi(14, C::ink()), lines.facts.isEmpty() ? leadOf(box) : leadOf(top), leading, lines.title);
        if (!lines.facts.isEmpty()) draw(T::reg(12, C::muted()), leadOf(bottom), leading, lines.facts);
        draw(normalStyle, lines.women.isEmpty() ? sideOf(box) : sideOf(top), trailing, lines.normal);
        if (!lines.women.isEmpty()) draw(womenStyle, sideOf(bottom), trailing, lines.women);
        p->setPen(C::line());
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        p->restore();
    }
};

}  // namespace

// Holds its own list of the tests on show, in view order, so a row number is also the position in
// tests_. The list class reads tests_ directly.
class LabTestList::Model : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : tests_.size(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= tests_.size()) return {};
        const LabTest& t = tests_[index.row()];
        switch (role) {
            // The title also answers the standard display and accessibility roles, so code that
            // knows nothing of the custom roles still gets a readable name.
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
            case kLabTitle:
                return t.title();
            case kLabFacts:
                return lab_test_rows::facts(t, showGroup_);
            case kLabNormal:
                return lab_test_rows::normalLine(t);
            case kLabWomen:
                return lab_test_rows::womenLine(t);
            default:
                return {};
        }
    }
    void set(QList<LabTest> tests, bool showGroup) {
        // Both members change inside the reset, so the view drops its old indexes and never pairs
        // them with the new list.
        beginResetModel();
        tests_ = std::move(tests);
        showGroup_ = showGroup;
        endResetModel();
    }

    QList<LabTest> tests_;
    bool showGroup_ = true;
};

LabTestList::LabTestList(std::function<void(const LabTest&)> onTap, QWidget* parent)
    : QListView(parent), model_(new Model(this)) {
    setObjectName(QStringLiteral("labList"));
    setModel(model_);
    // setItemDelegate() does not take ownership; the parent given here is what frees the delegate.
    setItemDelegate(new LabRowDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, [this, onTap = std::move(onTap)](const QModelIndex& index) {
        // The callback receives a reference into the model, which the next setTests() makes
        // invalid. A receiver that keeps the test beyond the call has to copy it.
        if (index.isValid() && index.row() < model_->tests_.size() && onTap)
            onTap(model_->tests_[index.row()]);
    });
}

void LabTestList::setTests(QList<LabTest> tests, bool showGroup) {
    model_->set(std::move(tests), showGroup);
}

const QList<LabTest>& LabTestList::tests() const {
    return model_->tests_;
}

// Searches the rows now on show, so a test removed by the filter gives -1 although the catalogue
// holds it.
int LabTestList::rowOf(const QString& id) const {
    for (int i = 0; i < model_->tests_.size(); ++i)
        if (model_->tests_[i].id == id) return i;
    return -1;
}
