// A signed consent from its document to the filed PDF: the consent's HTML made, turned into a PDF by
// the print engine on the host's view and filed as an attachment with its outbox entry, against the
// engine's PDF of the same document alone, in the same run (goal: the whole save under 2 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_env.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "print/docs/documents.h"
#include "print/engine/print_engine.h"
#include "print/engine/print_font.h"
#include "print_channel.h"
#include "print_origin.h"

namespace {

const QString kConsentBenchOwner = QStringLiteral("bench-clinic:doctor");

documents::ConsentInput consentBenchInput() {
    documents::ConsentInput in;
    in.time = QDateTime(QDate(2026, 3, 1), QTime(9, 5));
    in.title = QStringLiteral("موافقة على إجراء طبي");
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral(
            "أوافق أنا رنا خليل على إجراء قلع الضرس لدى الطبيب سامي حداد بعد أن شُرح لي الإجراء ومخاطره. ");
    in.text = text;
    in.patientName = QStringLiteral("رنا خليل");
    in.procedure = QStringLiteral("قلع ضرس");
    in.doctorName = QStringLiteral("د. سامي حداد");
    in.doctorLicense = QStringLiteral("L-1001");
    // Two signatures of a realistic size: a 900 px wide PNG of about 20 KB each.
    const QString png = QStringLiteral("data:image/png;base64,") + QString(27000, u'A');
    in.patientSignature = png;
    in.doctorSignature = png;
    in.deviceName = QStringLiteral("desk-1 (Windows)");
    return in;
}

void BM_ConsentSaveHtmlToFiledPdf(benchmark::State& state) {
    AppSession::setScope(kConsentBenchOwner);
    AppSession::setMed(MedEssentials());
    QCoro::waitFor(LocalStore::useOwner(kConsentBenchOwner));
    PrintChannel channel(nullptr, QStringLiteral(NUV_FONTS_DIR));
    PrintEngine engine(&channel);
    MedPatient patient;
    patient.Id = QStringLiteral("bench-patient");
    patient.Name = QStringLiteral("رنا خليل");
    const documents::ConsentInput input = consentBenchInput();
    // The view's first document pays for its renderer: both sides are timed warm.
    QCoro::waitFor(engine.pdf(PrintFont::apply(documents::consentHtml(input, patient))));
    double ours = 0, base = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString html = PrintFont::apply(documents::consentHtml(input, patient));
        const QByteArray pdf = QCoro::waitFor(engine.pdf(html));
        if (!pdf.startsWith("%PDF")) {
            state.SkipWithError("the engine made no PDF");
            return;
        }
        QCoro::waitFor(MedStore::addAttachment(patient.Id, std::nullopt, QStringLiteral("consent"),
                                               input.title, QStringLiteral("consent-2026-03-01-0905.pdf"),
                                               QStringLiteral("application/pdf"), pdf, std::nullopt,
                                               QStringLiteral("s1")));
        const double o = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        benchmark::DoNotOptimize(QCoro::waitFor(engine.pdf(html)).size());
        const double b = double(t.nsecsElapsed()) / 1e9;
        ours += o;
        base += b;
        ++runs;
        state.SetIterationTime(o);
    }
    state.counters["save_ms"] = ours / runs * 1e3;
    state.counters["pdf_alone_ms"] = base / runs * 1e3;
    state.counters["ratio"] = base > 0 ? ours / base : 0;
    state.counters["under_2s"] = ours / runs < 2.0 ? 1 : 0;
    QCoro::waitFor(LocalStore::close());
}
BENCHMARK(BM_ConsentSaveHtmlToFiledPdf)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    print_origin::registerScheme();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", (home.path() + "/local").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("load_average_at_start", std::to_string(bench_env::loadAverage()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
