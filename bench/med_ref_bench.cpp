// The reference catalogues: the diagnosis search per keystroke over the shipped ICD-10 file, against a
// bare scan of the same entries, and reading both files on the worker against a bare JSON parse of
// the same bytes, in the same run.
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "bench_env.h"
#include "core/env/app_assets.h"
#include "data/store/med_ref.h"

namespace {

QByteArray shipped(const char* name) {
    QFile f(AppAssets::file(QStringLiteral("ref/") + QString::fromLatin1(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a doctor types: codes ("K", "K0", "K02", "K02.", "K02.1") and the start of a word of either title.
QStringList keystrokes(const QList<IcdItem>& all, std::mt19937& rng) {
    QStringList typed;
    while (typed.size() < 1200) {
        const IcdItem& e = all[qsizetype(rng() % quint32(all.size()))];
        QString text;
        switch (rng() % 3) {
            case 0:
                text = e.code;
                break;
            case 1:
                text = e.en.split(u' ', Qt::SkipEmptyParts).value(qsizetype(rng() % 2)).toLower();
                break;
            default:
                text = e.ar.split(u' ', Qt::SkipEmptyParts).value(0);
        }
        for (qsizetype len = 1; len <= std::min<qsizetype>(text.size(), 6); ++len) typed << text.left(len);
    }
    return typed;
}

// The baseline: the same three tests on every entry, kept in file order with no ranking.
qsizetype scan(const QList<IcdItem>& all, const QString& query, int max) {
    const QString q = query.trimmed();
    const QString qu = q.toUpper();
    const QString ql = q.toLower();
    qsizetype found = 0;
    for (const IcdItem& e : all)
        if (e.code.toUpper().startsWith(qu) || e.en.toLower().contains(ql) || e.ar.contains(q))
            if (++found >= max) break;
    return found;
}

void BM_IcdKeystrokes(benchmark::State& state) {
    MedRef::_reset();
    const QList<IcdItem> all = QCoro::waitFor(MedRef::icd());
    if (all.size() < 1500) {
        state.SkipWithError("the shipped ICD-10 file was not found beside the library");
        return;
    }
    std::mt19937 rng(20261217u);
    const QStringList typed = keystrokes(all, rng);
    const QStringList specialties{"general", "dental", "peds", "obgyn", "eye"};
    std::vector<double> ours;
    std::vector<double> plain;
    for (auto _ : state) {
        double round = 0;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const QString& sp = specialties[i % specialties.size()];
            qsizetype a = 0;
            qsizetype b = 0;
            const double mine =
                bench_env::seconds([&] { a = QCoro::waitFor(MedRef::searchIcd(typed[i], sp)).size(); });
            const double base = bench_env::seconds([&] { b = scan(all, typed[i], 15); });
            if (a != b) state.SkipWithError("the search and the scan found different numbers of entries");
            ours.push_back(mine);
            plain.push_back(base);
            round += mine;
        }
        state.SetIterationTime(round);
    }
    double sumOurs = 0;
    double sumPlain = 0;
    for (const double t : ours) sumOurs += t;
    for (const double t : plain) sumPlain += t;
    state.counters["entries"] = double(all.size());
    state.counters["keys"] = double(ours.size());
    state.counters["p50_ms"] = bench_env::percentile(ours, 0.50) * 1e3;
    state.counters["p95_ms"] = bench_env::percentile(ours, 0.95) * 1e3;
    state.counters["scan_p95_ms"] = bench_env::percentile(plain, 0.95) * 1e3;
    state.counters["ratio"] = sumOurs / sumPlain;
}
BENCHMARK(BM_IcdKeystrokes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Both files read and parsed on the worker, from a cold catalogue each time.
void BM_LoadBoth(benchmark::State& state) {
    const QByteArray icdText = shipped("icd10.json");
    const QByteArray drugText = shipped("drugs.json");
    if (icdText.isEmpty() || drugText.isEmpty()) {
        state.SkipWithError("the shipped reference files were not found beside the library");
        return;
    }
    double ours = 0;
    double bare = 0;
    double parseOnly = 0;
    for (auto _ : state) {
        MedRef::_reset();
        qsizetype n = 0;
        const double mine = bench_env::seconds([&] {
            n = QCoro::waitFor(MedRef::icd()).size();
            n += QCoro::waitFor(MedRef::drugs()).size();
        });
        const double base = bench_env::seconds([&] {
            const nlohmann::json a =
                nlohmann::json::parse(icdText.constData(), icdText.constData() + icdText.size());
            const nlohmann::json b =
                nlohmann::json::parse(drugText.constData(), drugText.constData() + drugText.size());
            benchmark::DoNotOptimize(a.size() + b.size());
        });
        // The parser alone, on this thread: what the worker hop and the file read add is the rest.
        parseOnly += bench_env::seconds([&] {
            benchmark::DoNotOptimize(MedRef::_parseIcd(icdText).size() +
                                     MedRef::_parseDrugs(drugText).size());
        });
        if (n == 0) state.SkipWithError("nothing was loaded");
        state.SetIterationTime(mine);
        ours += mine;
        bare += base;
    }
    state.counters["load_ms"] = ours / double(state.iterations()) * 1e3;
    state.counters["bare_parse_ms"] = bare / double(state.iterations()) * 1e3;
    state.counters["parse_only_ms"] = parseOnly / double(state.iterations()) * 1e3;
    state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_LoadBoth)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
