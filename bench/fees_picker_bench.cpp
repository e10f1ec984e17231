// The fees picker over 2,000 services: from the call to its first painted frame, against the same
// 2,000 services (name and price) in a bare list view of a window the picker's size, shown and
// painted the same way in the same run; and one tap on a service, from the click to the updated
// total laid out and its dirty part painted, against a frame of 16 ms.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "bench_env.h"
#include "core/l10n/l10n.h"
#include "ui/billing/fees_picker.h"
#include "widget_bench_main.h"

namespace {

constexpr int feesBenchCount = 2000;

QList<MedServiceItem> feesBenchServices() {
    QList<MedServiceItem> out;
    for (int i = 1; i <= feesBenchCount; ++i)
        out << MedServiceItem(i, QStringLiteral("خدمة %1").arg(i), QStringLiteral("Service %1").arg(i),
                              10 + i % 90);
    return out;
}

QDialog* feesBenchOpenPicker() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("feesPicker") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Shown and painted once, as the first frame would be.
void feesBenchFrame(QWidget* w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    (void)w->grab();
}

// The next frame after a change: layouts, then the paint of what the change marked dirty.
void feesBenchRepaint() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// A left click at the middle of the widget, delivered at once.
void feesBenchClick(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

void BM_FeesPickerOpen(benchmark::State& state) {
    const QList<MedServiceItem> services = feesBenchServices();
    QWidget window;
    window.resize(1000, 800);
    window.show();
    QCoreApplication::processEvents();
    double picker = 0, bare = 0, tap = 0;
    int rounds = 0;
    for (auto _ : state) {
        QDialog* dlg = nullptr;
        std::optional<QCoro::Task<std::optional<PickedCharges>>> picking;
        picker += bench_env::seconds([&] {
            picking.emplace(pickCharges(&window, services));
            dlg = feesBenchOpenPicker();
            feesBenchFrame(dlg);
        });
        const QSize pickerSize = dlg->size();
        auto* card = dlg->findChild<QWidget*>(QStringLiteral("feeCard-1"));
        tap += bench_env::seconds([&] {
            feesBenchClick(card);
            feesBenchRepaint();
        });
        dlg->reject();
        QCoreApplication::processEvents();
        bare += bench_env::seconds([&] {
            QWidget bareWindow;
            auto* box = new QVBoxLayout(&bareWindow);
            auto* rows = new QListWidget;
            for (const MedServiceItem& s : services)
                rows->addItem(s.nameEn + QStringLiteral("  ") + QString::number(s.price));
            box->addWidget(rows);
            bareWindow.resize(pickerSize);
            bareWindow.show();
            feesBenchFrame(&bareWindow);
        });
        QCoreApplication::processEvents();
        ++rounds;
        state.SetIterationTime(picker / rounds);
    }
    state.counters["picker_ms"] = picker / rounds * 1e3;
    state.counters["bare_list_ms"] = bare / rounds * 1e3;
    state.counters["ratio"] = bare > 0 ? picker / bare : 0;
    state.counters["under_150ms"] = picker / rounds < 0.150 ? 1 : 0;
    state.counters["tap_ms"] = tap / rounds * 1e3;
    state.counters["tap_within_frame"] = tap / rounds < 0.016 ? 1 : 0;
}
BENCHMARK(BM_FeesPickerOpen)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv, [] { QCoro::waitFor(L::setLang(QStringLiteral("en"))); });
}
