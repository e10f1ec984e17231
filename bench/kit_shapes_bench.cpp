// The kit's cards, round buttons, buttons and fields of a visit editor's column painted from their
// kept pieces, against the same shapes drawn by their plain painter calls in the same run: one whole
// repaint (a grab) of each window, the same pixels (the kit's tests compare them). And a long page's
// kept scroll bar against the toolkit's own.
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <vector>

#include "visit_bench_env.h"
#include "widget_bench_main.h"

#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kept_scroll_bar.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/glyph.h"

namespace {

constexpr int kShapesWidth = 696;
constexpr int kShapesFolded = 8;

// Where each shape of the column stands.
struct ShapesPlace {
    enum Kind { card, round, button, field } kind;
    QRect rect;
};

std::vector<ShapesPlace> shapesColumn() {
    std::vector<ShapesPlace> places;
    int y = 12;
    places.push_back({ShapesPlace::card, QRect(12, y, kShapesWidth, 420)});
    y += 432;
    for (int i = 0; i < kShapesFolded; ++i, y += 62)
        places.push_back({ShapesPlace::card, QRect(12, y, kShapesWidth, 50)});
    for (int i = 0; i < 4; ++i) places.push_back({ShapesPlace::round, QRect(24 + 48 * i, y, 38, 38)});
    for (int i = 0; i < 3; ++i) places.push_back({ShapesPlace::button, QRect(240 + 130 * i, y, 120, 38)});
    y += 50;
    for (int i = 0; i < 3; ++i) places.push_back({ShapesPlace::field, QRect(12 + 250 * i, y, 240, 40)});
    return places;
}

// One shape drawn as the kit drew it before it kept pieces: its painter calls, in a widget of its own
// as the kit's are.
class PlainShape : public QWidget {
  public:
    explicit PlainShape(ShapesPlace::Kind kind) : kind_(kind) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        switch (kind_) {
            case ShapesPlace::card:
                for (const BoxShadow& sh : card_shadow::card()) card_shadow::paint(p, r, 18, sh, true);
                path.addRoundedRect(r, 18, 18);
                p.fillPath(path, C::coat());
                p.setPen(QPen(C::line(), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
                break;
            case ShapesPlace::round:
                path.addEllipse(r);
                p.fillPath(path, C::accentSoft());
                glyph::paint(p, rect(), glyph::kTick, 20, C::accent());
                break;
            case ShapesPlace::button:
                path.addRoundedRect(r, 12, 12);
                p.fillPath(path, C::accent());
                break;
            case ShapesPlace::field: {
                const FieldLook look = FieldLook::current();
                const double w = look.borderWidth;
                p.setPen(QPen(look.border, w));
                p.setBrush(look.fill);
                p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), look.radius, look.radius);
                break;
            }
        }
    }

  private:
    ShapesPlace::Kind kind_;
};

// The window behind a column of shapes.
class ShapesWindow : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), C::bg()); }
};

// The column of the kit's own widgets, or of plain ones drawing as they did.
void placeShapes(QWidget& window, const std::vector<ShapesPlace>& places, bool kit) {
    for (const ShapesPlace& place : places) {
        QWidget* w = nullptr;
        if (!kit) {
            w = new PlainShape(place.kind);
        } else if (place.kind == ShapesPlace::card) {
            w = new CoatCard(nullptr);
        } else if (place.kind == ShapesPlace::round) {
            w = new RoundBtn(glyph::kTick, {}, 38, 20);
        } else if (place.kind == ShapesPlace::button) {
            auto* btn = new Btn(QString(), BtnKind::primary);
            btn->setOnPressed([] {});
            w = btn;
        } else {
            auto* field = new Field;
            field->editor()->hide();
            w = field;
        }
        w->setParent(&window);
        w->setGeometry(place.rect);
    }
}

void BM_KitShapesRepaint(benchmark::State& state) {
    const std::vector<ShapesPlace> places = shapesColumn();
    const QSize size(kShapesWidth + 24, places.back().rect.bottom() + 12);
    ShapesWindow kit, plain;
    placeShapes(kit, places, true);
    placeShapes(plain, places, false);
    for (QWidget* w : {static_cast<QWidget*>(&kit), static_cast<QWidget*>(&plain)}) {
        w->resize(size);
        w->grab();  // the first paint makes what is kept
    }
    std::vector<double> ours, base;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            ours.push_back(bench_env::seconds([&kit] { benchmark::DoNotOptimize(kit.grab().width()); }));
            base.push_back(bench_env::seconds([&plain] { benchmark::DoNotOptimize(plain.grab().width()); }));
        }
        state.SetIterationTime(visit_bench::p50(ours));
    }
    state.counters["ours_ms_p50"] = visit_bench::p50(ours) * 1e3;
    state.counters["plain_ms_p50"] = visit_bench::p50(base) * 1e3;
    state.counters["ratio"] = visit_bench::p50(ours) / visit_bench::p50(base);
}
BENCHMARK(BM_KitShapesRepaint)->UseManualTime()->Iterations(3);

// A long page's scroll bar painted once after each scroll (the first paint of a new look), and again
// unchanged, against the toolkit's bar painting the same looks.
void BM_KeptScrollBarPaint(benchmark::State& state) {
    KeptScrollBar kept(Qt::Vertical);
    QScrollBar plain(Qt::Vertical);
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&kept), &plain}) {
        bar->setRange(0, 4000);
        bar->setPageStep(761);
        bar->resize(14, 761);
        bar->grab();
    }
    std::vector<double> ours, base, oursAgain, baseAgain;
    int value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            value = (value + 97) % 4000;
            for (QScrollBar* bar : {static_cast<QScrollBar*>(&kept), &plain}) {
                bar->setValue(value);
                const bool ourSide = bar == &kept;
                (ourSide ? ours : base).push_back(bench_env::seconds([bar] {
                    benchmark::DoNotOptimize(bar->grab().width());
                }));
                (ourSide ? oursAgain : baseAgain).push_back(bench_env::seconds([bar] {
                    benchmark::DoNotOptimize(bar->grab().width());
                }));
            }
        }
        state.SetIterationTime(visit_bench::p50(ours));
    }
    state.counters["ours_after_scroll_ms_p50"] = visit_bench::p50(ours) * 1e3;
    state.counters["plain_after_scroll_ms_p50"] = visit_bench::p50(base) * 1e3;
    state.counters["ratio"] = visit_bench::p50(ours) / visit_bench::p50(base);
    state.counters["ours_again_ms_p50"] = visit_bench::p50(oursAgain) * 1e3;
    state.counters["plain_again_ms_p50"] = visit_bench::p50(baseAgain) * 1e3;
    state.counters["ratio_again"] = visit_bench::p50(oursAgain) / visit_bench::p50(baseAgain);
}
BENCHMARK(BM_KeptScrollBarPaint)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv);
}
