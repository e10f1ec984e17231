/*
 * Lays out one test's card from its own copy of the value, then lets `refresh` update just the
 * parts that depend on the typed text; the constructor calls it once for the first state. Names,
 * unit and range are fixed at construction, so a changed range needs a new card. The input and the
 * context are borrowed and must be alive whenever `refresh` runs. The judgements themselves come
 * from `lab_result`, and the card only shows them.
 */
#include "ui/pages/lab/lab_result_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/lab_view/lab_flag_pill.h"
#include "ui/pages/lab/lab_result_rules.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kLabRowRemoveGlyph = 58829;  // "close"

// The range line of a number test: underlined in the accent colour, a tap edits the range.
class LabRangeLink : public KitTap {
  public:
    explicit LabRangeLink(const QString& text) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        auto* box = new QHBoxLayout(this);
        // The 2 pixels at the bottom leave room for the underline, which is painted below the
        // label.
        box->setContentsMargins(0, 0, 0, 2);
        label_ = new KitText(text, [] { return T::reg(12.5, C::accent()); });
        label_->setWrap(false);
        box->addWidget(label_);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = label_->geometry();
        // `QRect::bottom()` is the last row inside the rectangle, so one more is the first row
        // beneath it: a label at top 0 with height 16 has bottom 15 and its line at 16.
        p.fillRect(QRectF(r.left(), r.bottom() + 1, r.width(), 1), C::accent());
    }

  private:
    KitText* label_;
};

}  // namespace

LabResultRow::LabResultRow(int position, LabValue value, QStringList choices, Field* input,
                           const LabRowContext* context, std::function<void()> onRemove,
                           std::function<void()> onRange, QWidget* parent)
    : KitWidget(parent),
      position_(position),
      value_(std::move(value)),
      choices_(std::move(choices)),
      input_(input),
      context_(context) {
    // The position only makes the object names distinct; the callbacks, not this number, tell the
    // editor which row is meant.
    const QString n = QString::number(position_);
    setObjectName(QStringLiteral("lab-row-") + n);
    auto* inner = new QWidget;
    col_ = new QVBoxLayout(inner);
    col_->setContentsMargins(0, 0, 0, 0);
    col_->setSpacing(6);

    auto* head = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(page_parts::ink(value_.displayName(), 14, 600));
    if (const QString sub = value_.subtitle(); !sub.isEmpty()) names->addWidget(page_parts::muted(sub, 12));
    head->addLayout(names, 1);
    auto* remove = new IconBtn(kLabRowRemoveGlyph, std::move(onRemove));
    remove->setObjectName(QStringLiteral("lab-rm-") + n);
    remove->setTip(L::t(QStringLiteral("lab.remove")));
    head->addWidget(remove, 0, Qt::AlignTop);
    col_->addLayout(head);

    valueLine_ = new QHBoxLayout;
    valueLine_->setSpacing(8);
    input_->setObjectName(QStringLiteral("lab-v-") + n);
    // Adding the input to the layout moves it into this card. It arrives hidden from the editor's
    // redraw, so it must be shown explicitly.
    valueLine_->addWidget(input_, 1);
    input_->show();
    if (!value_.u.isEmpty()) {
        auto* unit = page_parts::muted(value_.u, 13);
        unit->setLtr(true);
        unit->setWrap(false);
        valueLine_->addWidget(unit);
    }
    col_->addLayout(valueLine_);

    // Created empty, like the previous-value line below; `refresh` fills and shows them only when
    // there is something to say.
    readAs_ = new KitText({}, [] { return T::semi(12, C::amber()); });
    readAs_->setObjectName(QStringLiteral("lab-read-") + n);
    col_->addWidget(readAs_);

    const QString range = Lab::rangeText(value_);
    const QString rangeLine = L::f(QStringLiteral("lab.rangeLine"), {format::ltrRun(range)});
    // A number test gets the link even without a range, since the tap is the way to enter one. A
    // text test's range is a plain line, left out when there is none.
    if (!value_.isText()) {
        auto* link = new LabRangeLink(range.isEmpty() ? L::t(QStringLiteral("lab.noRange")) : rangeLine);
        link->setObjectName(QStringLiteral("lab-range-") + n);
        link->setOnTap(std::move(onRange));
        col_->addWidget(link, 0, Qt::AlignLeading);
    } else if (!range.isEmpty()) {
        auto* line = page_parts::muted(rangeLine, 12.5);
        line->setObjectName(QStringLiteral("lab-range-") + n);
        col_->addWidget(line);
    }

    previous_ = page_parts::muted({}, 12.5);
    previous_->setObjectName(QStringLiteral("lab-prev-") + n);
    col_->addWidget(previous_);

    CoatCardOptions o;
    o.padding = {14, 12, 14, 12};
    auto* card = new CoatCard(inner, o);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(card);
    refresh();
}

// Safe to call on every keystroke: each part is derived afresh from the input and the stored
// value, and nothing is written back to either.
void LabResultRow::refresh() {
    const QString typed = input_->text();
    const LabValue now = lab_result::live(value_, typed);
    // The pill is replaced only when the flag changes. The test for a missing pill matters on the
    // first run, when an empty flag equals the initial `flag_` and no pill would be made.
    if (!pill_ || flag_ != now.f) {
        flag_ = now.f;
        if (pill_) {
            valueLine_->removeWidget(pill_);
            // Out of the card at once, so that a lookup finds only the new pill.
            pill_->setParent(nullptr);
            pill_->deleteLater();
        }
        auto* pill = new LabFlagPill(flag_);
        pill->setObjectName(QStringLiteral("lab-f-") + QString::number(position_));
        valueLine_->addWidget(pill, 0, Qt::AlignVCenter);
        pill_ = pill;
    }
    // Rebuilt on each refresh, because which chip is marked depends on the current text.
    if (value_.isText() && !choices_.isEmpty()) {
        QWidget* next = chips();
        if (chips_) {
            col_->replaceWidget(chips_, next);
            // Freed once the tap of one of its chips is over.
            chips_->setParent(nullptr);
            chips_->deleteLater();
        } else {
            // Items 0 and 1 of the column are the heading and the value line, so index 2 puts the
            // chips right under the input. Later sets take over that place, and a new item added
            // above must shift this index.
            col_->insertWidget(2, next);
        }
        chips_ = next;
    }
    const bool doubt = lab_result::commaDoubt(value_, typed);
    readAs_->setText(doubt ? lab_result::readAs(typed) : QString());
    readAs_->setVisible(doubt);
    const QString prev =
        lab_result::previousLine(context_->history, now, context_->openedAt, context_->apptId);
    previous_->setText(prev);
    previous_->setVisible(!prev.isEmpty());
}

QWidget* LabResultRow::chips() {
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(holder, 6, 6);
    // A chip is marked only on an exact match with the trimmed text, including case; free text
    // that matches no choice leaves them all unmarked.
    const QString typed = input_->text().trimmed();
    QPointer<Field> input(input_);
    for (int j = 0; j < choices_.size(); ++j) {
        const QString choice = choices_[j];
        flow->addWidget(page_parts::choiceChip(
            choice, typed == choice, QStringLiteral("lab-c-%1-%2").arg(position_).arg(j), [input, choice] {
                // The input's notice redraws the chips, once this tap is over.
                if (input)
                    QMetaObject::invokeMethod(
                        input,
                        [input, choice] {
                            // The call is queued, so the input may have been deleted since the tap
                            // and is tested a second time. Setting the text directly in the tap
                            // would replace the chips while one of them is still handling it.
                            if (input) input->setText(choice);
                        },
                        Qt::QueuedConnection);
            }));
    }
    return holder;
}
