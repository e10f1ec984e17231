// quick_ui: the sheet on which the desk chooses the doctor or department a patient goes to.
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/pics/pic_avatar.h"
#include "ui/quick/quick_targets.h"

namespace {

constexpr int kSheetGap = 10, kSheetPad = 16, kSheetWideFrom = 700;
constexpr double kSheetCardRatio = 1.35;
// The most of the window a long list takes; a short one takes what its cards need.
constexpr double kSheetMostOfWindow = 0.6;
constexpr int kSheetHandle = 20;

// A doctor's picture is asked for by user name, a department's by its id, with an icon to fall
// back on.
QWidget* sheetPicture(const QuickTarget& t) {
    constexpr double side = 46;
    if (!t.isDept) return PicAvatar::user(t.userName, t.displayName, {}, false, {}, side);
    const std::optional<MedDeptItem> dept = AppSession::med().dept(t.deptId);
    PicAvatar::Spec spec;
    spec.kind = QStringLiteral("dept");
    spec.itemId = t.deptId;
    // A department the session does not list gets the same icon as one of kind 1; only a known one
    // of another kind gets the stethoscope.
    spec.defaultIcon = (!dept || dept->kind == 1) ? QStringLiteral("labs") : QStringLiteral("stethoscope");
    spec.label = t.label();
    spec.size = side;
    return new PicAvatar(spec);
}

// The stretches at both ends keep the picture and its text in the middle of a card whose height is
// fixed by the caller.
QWidget* sheetCardFace(const QuickTarget& t) {
    auto* face = new QWidget;
    auto* col = new QVBoxLayout(face);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addStretch();
    col->addWidget(sheetPicture(t), 0, Qt::AlignHCenter);
    auto* label = new KitText(t.label(), [] { return T::semi(14.5, C::ink()); });
    label->setObjectName(QStringLiteral("targetLabel"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaxLines(2);
    col->addWidget(label);
    // Only a doctor with a single clinical department gets this second line; for a department
    // target the name is already the label.
    if (!t.isDept && !t.deptId.isEmpty()) {
        auto* dept = new KitText(AppSession::med().deptName(t.deptId), [] { return T::reg(12, C::muted()); });
        dept->setObjectName(QStringLiteral("targetDept"));
        dept->setWrap(false);
        dept->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        col->addWidget(dept);
    }
    col->addStretch();
    return face;
}

}  // namespace

namespace quick_ui {

// Sorts first and uses that one order for the object names, the result codes and the final lookup.
// An index here is a position in `sorted`, not in the list the caller passed.
QCoro::Task<std::optional<QuickTarget>> pickTarget(QWidget* context, QList<QuickTarget> targets,
                                                   QString usual) {
    const QList<QuickTarget> sorted = _usualFirst(std::move(targets), usual);
    QWidget* window = context ? context->window() : nullptr;
    const int screenW = window ? window->width() : BottomSheet::kMaxWidth;
    // The columns follow the width of the window, while the cards share the width of the sheet,
    // which is capped.
    const int cols = screenW >= kSheetWideFrom ? 4 : 2;
    const int sheetW = std::min(screenW, BottomSheet::kMaxWidth);
    // Room kept for the vertical scroll bar of a long list.
    const int cardW = (sheetW - 2 * kSheetPad - 14 - (cols - 1) * kSheetGap) / cols;
    // For a sheet 400 wide with two columns, cardW is (400 - 32 - 14 - 10) / 2 = 172 and cardH is
    // 172 / 1.35, cut to 127.
    const int cardH = int(cardW / kSheetCardRatio);

    // Result codes: 0 dismissed, 1 + i the card at i.
    auto* sheet = new BottomSheet(context, QStringLiteral("targetSheet"), [] { return C::coat(); });
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(kSheetPad, 4, kSheetPad, kSheetPad);
    box->setSpacing(12);
    auto* title = new KitText(L::t(QStringLiteral("qk.pickDoctor")), [] { return T::bold(17, C::ink()); });
    title->setObjectName(QStringLiteral("targetSheetTitle"));
    box->addWidget(title);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(kSheetGap);
    // Turns null when the sheet is deleted, so a card's tap handler never calls done() on a dead
    // sheet.
    QPointer<BottomSheet> guard(sheet);
    for (int i = 0; i < sorted.size(); ++i) {
        // Only the first card can be the usual one, because _usualFirst put a match there. The
        // name is still compared, as without a match the first card is just the first target.
        const bool isUsual =
            i == 0 && !usual.isEmpty() && !sorted[i].isDept && sorted[i].userName.toLower() == usual;
        CoatCardOptions o;
        o.radius = 20;
        o.padding = QMargins(10, 10, 10, 10);
        o.borderWidth = isUsual ? 2 : 1;
        o.border = isUsual ? C::accent() : C::line();
        o.semanticLabel = sorted[i].label();
        auto* card = new CoatCard(sheetCardFace(sorted[i]), o, [guard, i] {
            if (guard) guard->done(1 + i);
        });
        card->setObjectName(QStringLiteral("target-%1").arg(i));
        card->setProperty("usual", isUsual);
        card->setFixedSize(cardW, cardH);
        cells->addWidget(card, i / cols, i % cols);
    }
    // Rounds up: 5 targets in 2 columns make (5 + 1) / 2 = 3 rows.
    const int rows = (int(sorted.size()) + cols - 1) / cols;
    const int gridH = rows * cardH + std::max(0, rows - 1) * kSheetGap;
    const int windowH = window ? window->height() : 0;
    // What is left for the cards in the sheet's share of the window: at a height of 800 it is 480
    // - 20 - 4 - 16 - 12 = 428, less the title's height.
    const int roomH = int(windowH * kSheetMostOfWindow) - kSheetHandle - 4 - kSheetPad -
                      title->sizeHint().height() - box->spacing();
    // A short list keeps its own height and a long one scrolls within the room. The room counts as
    // at least one card, so a low window still leaves a whole row in view; without a window the
    // grid takes its full height.
    area->setFixedHeight(windowH > 0 ? std::min(gridH, std::max(roomH, cardH)) : gridH);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setWidget switches the widget's autoFillBackground on, so the flag cleared when the grid was
    // made has to be cleared again after this call.
    area->setWidget(grid);
    // The scroll area paints its widget's background by default; the sheet's colour shows through.
    grid->setAutoFillBackground(false);
    box->addWidget(area);
    sheet->setContent(content);
    // The coroutine is suspended until the sheet ends. Afterwards only `code` and `sorted`, both
    // held in its frame, are read; the context and the window may be gone by then.
    QCoro::Task<int> waiting = dialog_wait::openAndWait(sheet);
    const int code = co_await waiting;
    // The card at i reported 1 + i, so 3 means sorted[2]; 0 and codes beyond the list give no
    // target.
    if (code < 1 || code > sorted.size()) co_return std::nullopt;
    co_return sorted[code - 1];
}

}  // namespace quick_ui
