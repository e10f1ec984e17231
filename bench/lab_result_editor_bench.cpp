// The lab result editor with 60 rows: one keystroke in row 30, from the key to its new flag painted,
// against the same keystrokes into a bare line edit until it is painted again, in the same run. Every
// paint of the editor is counted by card, to show that a keystroke redraws only the card typed in.
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>
#include <functional>
#include <vector>

#include "bench_env.h"
#include "bench_keys.h"
#include "clinic_bench_session.h"
#include "widget_bench_main.h"

#include "core/l10n/l10n.h"
#include "core/text/js.h"
#include "data/records/lab_test.h"
#include "nuv_ui/controls/field.h"
#include "ui/lab_view/lab_flag_pill.h"
#include "ui/nav/nav.h"
#include "ui/pages/lab/lab_result_editor.h"
#include "ui/pages/lab/lab_result_row.h"

namespace {

constexpr int labEditBenchRows = 60;
constexpr int labEditBenchTyped = 30;
constexpr int labEditBenchPairs = 10;  // "0" then backspace, after the first digit

// Counts the paint events the application delivers, by widget.
class LabEditPaints : public QObject {
  public:
    LabEditPaints() { qApp->installEventFilter(this); }
    ~LabEditPaints() override { qApp->removeEventFilter(this); }
    LabEditPaints(const LabEditPaints&) = delete;
    LabEditPaints& operator=(const LabEditPaints&) = delete;

    void clear() { painted_.clear(); }
    bool painted(const QObject* w) const { return painted_.contains(w); }
    // The painted widgets, each with the row card it lies in (null outside every card).
    QList<const LabResultRow*> cards() const {
        QList<const LabResultRow*> out;
        for (const QObject* o : painted_) {
            const QObject* at = o;
            while (at && !qobject_cast<const LabResultRow*>(at)) at = at->parent();
            out << qobject_cast<const LabResultRow*>(at);
        }
        return out;
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted_.append(o);
        return false;
    }

  private:
    QList<const QObject*> painted_;
};

// Sixty number and text tests; row 30's range makes "5" high and "50" critically high, so that
// every keystroke of the run changes its flag.
LabResultArgs labEditBenchArgs() {
    LabResultArgs a;
    a.title = QStringLiteral("CBC and chemistry");
    a.sex = 1;
    a.apptId = QStringLiteral("tk-now");
    a.labKnown = true;
    for (int i = 0; i < labEditBenchRows; ++i) {
        LabTest t;
        t.id = QStringLiteral("t%1").arg(i);
        t.name = QStringLiteral("فحص %1").arg(i);
        t.nameEn = QStringLiteral("Test %1").arg(i);
        t.grp = QStringLiteral("Chemistry");
        if (i % 7 == 3) {
            t.kind = 1;
            t.normal = QStringLiteral("Negative");
            t.choices = {QStringLiteral("Negative"), QStringLiteral("Positive"), QStringLiteral("Trace")};
        } else {
            t.unit = QStringLiteral("mg/dL");
            t.low = i == labEditBenchTyped ? 1 : 10;
            t.high = i == labEditBenchTyped ? 2 : 100;
            t.critHigh = i == labEditBenchTyped ? 20 : 1000;
        }
        LabValue before = t.toValue(1);
        before.v = QString::number(5 + i);
        a.history << LabEntry{QStringLiteral("tk-old-%1").arg(i),
                              QDateTime(QDate(2026, 1, 1 + i % 28), QTime(8, 0)), LabSheet{{before}, {}}};
        a.tests << t;
    }
    return a;
}

// One key into the line, then the frames that follow (queued shows, layouts, paints of what is
// dirty) until `done` says the change is on the screen.
double labEditBenchKey(QLineEdit* line, int key, const QString& text, const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    bench_keys::strike(line, key, text);
    for (int round = 0; round < 100 && !done(); ++round) QCoreApplication::sendPostedEvents();
    return double(t.nsecsElapsed()) / 1e9;
}

struct LabEditBenchKeyStep {
    int key;
    QString text;
    QString flag;  // row 30's flag after the key
};

// "5", then "0" and backspace by turns: high, critically high, high, …
std::vector<LabEditBenchKeyStep> labEditBenchKeys() {
    std::vector<LabEditBenchKeyStep> keys{{Qt::Key_5, QStringLiteral("5"), QStringLiteral("H")}};
    for (int i = 0; i < labEditBenchPairs; ++i) {
        keys.push_back({Qt::Key_0, QStringLiteral("0"), QStringLiteral("HH")});
        keys.push_back({Qt::Key_Backspace, QString(), QStringLiteral("H")});
    }
    return keys;
}

void BM_LabResultEditorKeystroke(benchmark::State& state) {
    Nav nav;
    auto* editor = new LabResultEditor(labEditBenchArgs());
    nav.replaceAll(editor);
    nav.resize(720, 900);
    nav.show();
    QCoreApplication::processEvents();
    auto* typedCard = editor->findChild<LabResultRow*>(QStringLiteral("lab-row-%1").arg(labEditBenchTyped));
    editor->findChild<QScrollArea*>()->ensureWidgetVisible(typedCard);
    Field* field = editor->findChild<Field*>(QStringLiteral("lab-v-%1").arg(labEditBenchTyped));
    QLineEdit* line = field->line();
    line->setFocus(Qt::OtherFocusReason);

    QWidget bare;
    auto* bareLine = new QLineEdit(&bare);
    bareLine->resize(640, 40);
    bare.resize(720, 900);
    bare.show();
    bareLine->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();

    const std::vector<LabEditBenchKeyStep> keys = labEditBenchKeys();
    LabEditPaints paints;
    std::vector<double> editorTimes, bareTimes;
    int otherCards = 0, outsideCards = 0, typedCardPaints = 0, flagsMissed = 0;
    for (auto _ : state) {
        field->setText(QString());
        bareLine->clear();
        QCoreApplication::processEvents();
        double total = 0;
        for (const LabEditBenchKeyStep& k : keys) {
            paints.clear();
            const double e = labEditBenchKey(line, k.key, k.text, [&] {
                const auto* pill =
                    typedCard->findChild<LabFlagPill*>(QStringLiteral("lab-f-%1").arg(labEditBenchTyped));
                return pill && pill->flag() == k.flag && paints.painted(pill);
            });
            // What else this keystroke paints, once the event loop has run.
            QCoreApplication::processEvents();
            const auto* pill =
                typedCard->findChild<LabFlagPill*>(QStringLiteral("lab-f-%1").arg(labEditBenchTyped));
            if (!pill || pill->flag() != k.flag || !paints.painted(pill)) ++flagsMissed;
            for (const LabResultRow* card : paints.cards()) {
                if (card == typedCard)
                    ++typedCardPaints;
                else if (card)
                    ++otherCards;
                else
                    ++outsideCards;
            }
            paints.clear();
            bareTimes.push_back(
                labEditBenchKey(bareLine, k.key, k.text, [&] { return paints.painted(bareLine); }));
            QCoreApplication::processEvents();
            editorTimes.push_back(e);
            total += e;
        }
        state.SetIterationTime(total / double(keys.size()));
    }
    const double p95 = bench_env::percentile(editorTimes, 0.95);
    const double bareP95 = bench_env::percentile(bareTimes, 0.95);
    const double keystrokes = double(editorTimes.size());
    state.counters["editor_p95_ms"] = p95 * 1e3;
    state.counters["bare_p95_ms"] = bareP95 * 1e3;
    state.counters["ratio"] = bareP95 > 0 ? p95 / bareP95 : 0;
    state.counters["p95_under_8ms"] = p95 < 0.008 ? 1 : 0;
    state.counters["typed_card_paints_per_key"] = typedCardPaints / keystrokes;
    state.counters["other_card_paints"] = otherCards;
    state.counters["paints_outside_cards_per_key"] = outsideCards / keystrokes;
    state.counters["flags_missed"] = flagsMissed;
    state.counters["only_that_card_redraws"] = otherCards == 0 && flagsMissed == 0 ? 1 : 0;
}
BENCHMARK(BM_LabResultEditorKeystroke)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runWidgets(argc, argv, [] {
        clinic_bench::signInAsOmar(true);
        QCoro::waitFor(L::setLang(QStringLiteral("en")));
    });
}
