// The patient search index over 10,000, 100,000 and 300,000 patients: the time of a full build
// (_findLoad on a first load) against reading the same rows alone, the time of the next load after a
// change to 1 or 500 patients (put in place) against a full build, and the time per keystroke of
// _filter for typed prefixes of names, phones, file numbers and identity numbers, against a linear
// scan of the same folded texts, each pair measured alternately in the same run.
#include <QDir>
#include <algorithm>
#include <map>
#include <random>

#include "bench_env.h"
#include "core/env/app_paths.h"
#include "core/rules/med_id_rules.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store/patient_index.h"

namespace {

const QString key(64, u'E');

// The Arabic and the Latin spelling are picked together, so a person's two names stay the same
// name. Both are UTF-8 and go through fromUtf8().
struct NamePair {
    const char* ar;
    const char* en;
};

// 30 first names, 10 fathers and 20 families give 6,000 full names. With 300,000 patients about 50
// people share each one, so even a name typed to its end finds several patients.
const NamePair firstNames[] = {
    {"محمد", "Mohammad"},   {"أحمد", "Ahmad"},   {"علي", "Ali"},        {"عمر", "Omar"},
    {"خالد", "Khaled"},     {"يوسف", "Youssef"}, {"حسن", "Hasan"},      {"حسين", "Hussein"},
    {"إبراهيم", "Ibrahim"}, {"سامر", "Samer"},   {"ماهر", "Maher"},     {"رامي", "Rami"},
    {"فادي", "Fadi"},       {"باسل", "Basel"},   {"طارق", "Tarek"},     {"زياد", "Ziad"},
    {"نور", "Nour"},        {"سارة", "Sara"},    {"مريم", "Mariam"},    {"فاطمة", "Fatima"},
    {"ريم", "Reem"},        {"لينا", "Lina"},    {"هبة", "Hiba"},       {"رنا", "Rana"},
    {"دانة", "Dana"},       {"جود", "Joud"},     {"ياسمين", "Yasmine"}, {"ليلى", "Layla"},
    {"منى", "Mona"},        {"هالة", "Hala"},
};
const NamePair fathers[] = {
    {"محمد", "Mohammad"}, {"أحمد", "Ahmad"}, {"علي", "Ali"},       {"عمر", "Omar"},   {"خالد", "Khaled"},
    {"يوسف", "Youssef"},  {"حسن", "Hasan"},  {"محمود", "Mahmoud"}, {"سليم", "Salim"}, {"نبيل", "Nabil"},
};
const NamePair families[] = {
    {"الحسن", "Al-Hasan"},  {"الخطيب", "Al-Khatib"}, {"الأحمد", "Al-Ahmad"},  {"العلي", "Al-Ali"},
    {"حداد", "Haddad"},     {"نجار", "Najjar"},      {"شامي", "Shami"},       {"حلبي", "Halabi"},
    {"الزعبي", "Al-Zoubi"}, {"المصري", "Al-Masri"},  {"قباني", "Qabbani"},    {"الشيخ", "Al-Sheikh"},
    {"عثمان", "Othman"},    {"سليمان", "Suleiman"},  {"يونس", "Younes"},      {"درويش", "Darwish"},
    {"عيسى", "Issa"},       {"موسى", "Mousa"},       {"الرفاعي", "Al-Rifai"}, {"الجابري", "Al-Jabri"},
};

// The array's length is deduced, so a list can grow without a count to update. The plain remainder
// also gives the same pick with every standard library, which std::uniform_int_distribution does
// not promise.
template <typename T, size_t N>
const T& pick(const T (&list)[N], std::mt19937& rng) {
    return list[rng() % N];
}

// Built as text, so leading zeros survive and the length is always count.
QString digits(std::mt19937& rng, int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += QChar(u'0' + char16_t(rng() % 10));
    return out;
}

// What the keystrokes are typed from.
struct Person {
    QString name;
    QString nameEn;
    QString phone;
    QString fileNo;
    // The national number if there is one, otherwise the passport. It stays empty for a patient
    // with neither, and then yields no keystrokes.
    QString ident;
};

// One database of n patients in the scope "clinic-a", filled once and kept for the run.
struct Corpus {
    std::shared_ptr<ClinicDb> db;
    QList<Person> people;
};

// Fills a database on the first request for a size and hands back the same one afterwards, so the
// benchmarks share it, including the renames made by BM_FindLoadAfterChange. The returned
// reference stays valid when other sizes are added, because a std::map does not move its elements.
Corpus& corpus(int n) {
    static std::map<int, Corpus> made;
    if (auto found = made.find(n); found != made.end()) return found->second;
    const QString path = QDir(AppPaths::dataNow()).filePath(QStringLiteral("bench-search-%1.db").arg(n));
    Corpus c;
    c.db = QCoro::waitFor(ClinicDb::open(path, key));
    // The seed depends on n alone, so a given size has the same patients in each run.
    std::mt19937 rng(20260305u + unsigned(n));
    QList<SqlStep> steps;
    for (int i = 0; i < n; ++i) {
        const NamePair& first = pick(firstNames, rng);
        const NamePair& father = pick(fathers, rng);
        const NamePair& family = pick(families, rng);
        Person p;
        p.name = QString::fromUtf8(first.ar) + u' ' + QString::fromUtf8(father.ar) + u' ' +
                 QString::fromUtf8(family.ar);
        p.nameEn = QString::fromUtf8(first.en) + u' ' + QString::fromUtf8(father.en) + u' ' +
                   QString::fromUtf8(family.en);
        p.phone = QStringLiteral("09") + digits(rng, 8);
        p.fileNo = QString::number(i + 1);
        const QString id = QStringLiteral("p%1").arg(i);
        steps.append(
            {QStringLiteral(
                 "INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, "
                 "Gender, Phone, Phone2, Country, City, Region, Address, BloodType, GuardianRelation, "
                 "IsDeceased, Notes, RegistryState, CreatedAt, UpdatedAt, ServerStamp, Dirty, "
                 "SafetyJson) VALUES (?, 'clinic-a', ?, ?, ?, ?, '', 1, ?, '', 'SY', '', '', '', '', "
                 "'', 0, '', 0, '2026-01-01T09:00:00', '2026-01-01T09:00:00', 0, 0, '[]')"),
             QVariantList{id, i + 1, p.name, p.nameEn, QString::fromUtf8(father.ar), p.phone}});
        // Most carry a national number, some a passport as well.
        if (rng() % 10 < 8) {
            p.ident = digits(rng, 11);
            steps.append(
                {QStringLiteral("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) "
                                "VALUES (?, ?, 'SY', 1, ?)"),
                 QVariantList{id + QStringLiteral("-n"), id, p.ident}});
        }
        // Drawn independently of the national number. Of 100 patients about 64 have just the
        // national number, 16 have both, 4 have just the passport and 16 have neither.
        if (rng() % 10 < 2) {
            const QString passport = u'N' + digits(rng, 7);
            if (p.ident.isEmpty()) p.ident = passport;
            steps.append(
                {QStringLiteral("INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) "
                                "VALUES (?, ?, 'SY', 2, ?)"),
                 QVariantList{id + QStringLiteral("-p"), id, passport}});
        }
        // The position in people equals the number in the patient's id: people[7] is the patient
        // p7. BM_FindLoadAfterChange relies on this when it makes ids from random numbers below
        // people.size().
        c.people.append(p);
    }
    QCoro::waitFor(c.db->runBatch(steps));
    // The entry is added after the batch has gone through, so a failure while filling leaves no
    // half-made corpus behind for later benchmarks.
    return made.emplace(n, std::move(c)).first->second;
}

// The baseline: the same folded texts and the same test, tried on every patient in name order.
class Scan {
  public:
    // Folding happens here, once per patient, so the time of filter() holds the search and not the
    // preparation. rows_ and all_ run in parallel: the same index means the same patient.
    explicit Scan(QList<MedPatient> patients) : all_(std::move(patients)) {
        for (const MedPatient& p : all_) {
            QStringList idents;
            for (const MedPatientIdent& d : p.Idents) idents << d.Number;
            rows_.append({QString::number(p.FileNo), PatientIndex::_fold(p.Name),
                          PatientIndex::_fold(p.NameEn), PatientIndex::_fold(p.Phone), idents});
        }
    }
    // Walks the patients in the order they were given and stops at max hits, so a common prefix
    // ends early while a rare one goes through the whole list.
    QList<MedPatient> filter(const QString& text, int max) const {
        const QString id = MedIdRules::normalize(text);
        const QString f = PatientIndex::_fold(text);
        const QString fd = PatientIndex::_fold(id);
        QList<MedPatient> out;
        for (qsizetype i = 0; i < rows_.size() && out.size() < max; ++i) {
            const Row& r = rows_[i];
            // Names and phones match anywhere in the text, but file and identity numbers have to
            // be equal to the whole input. Typing 12 finds each phone containing 12 and the file
            // number 12, not the file number 120. Names are tested against the folded input,
            // phones against the folded form of the normalized one.
            if (r.name.contains(f) || r.nameEn.contains(f) || r.phone.contains(fd) || r.fileNo == id ||
                r.idents.contains(id))
                out.append(all_[i].copy());
        }
        return out;
    }

  private:
    struct Row {
        QString fileNo, name, nameEn, phone;
        QStringList idents;
    };
    QList<MedPatient> all_;
    QList<Row> rows_;
};

QList<MedPatient> everyone(ClinicDb& db) {
    QList<MedPatient> out;
    for (const DbRow& r : QCoro::waitFor(
             db.rows(QStringLiteral("SELECT * FROM MedPatient WHERE Scope = 'clinic-a' ORDER BY Name"))))
        out.append(MedPatient::fromRow(r));
    // The identities are read in one query and grouped by patient, instead of one query for each
    // of up to 300,000 patients.
    QHash<QString, QList<MedPatientIdent>> idents;
    for (const DbRow& r : QCoro::waitFor(db.rows(QStringLiteral("SELECT * FROM MedPatientIdent")))) {
        const MedPatientIdent d = MedPatientIdent::fromRow(r);
        idents[d.PatientId].append(d);
    }
    // value() gives an empty list for a patient without identities and, unlike operator[], adds no
    // entry to the hash.
    for (MedPatient& p : out) p.Idents = idents.value(p.Id);
    return out;
}

// A full build: the first load of the clinic on an opening (a load of another clinic comes between),
// against reading the rows that a build reads and nothing else.
void BM_FindLoad(benchmark::State& state) {
    Corpus& c = corpus(int(state.range(0)));
    std::vector<double> builds;
    std::vector<double> reads;
    for (auto _ : state) {
        // The corpus has no patients in this scope, and the load stays outside the clock. Without
        // it, the second iteration would find clinic-a already loaded and would not measure a
        // build.
        QCoro::waitFor(med_store::_findLoad(c.db, "clinic-none"));
        const double t = bench_env::seconds([&] { QCoro::waitFor(med_store::_findLoad(c.db, "clinic-a")); });
        // Reading follows the build in each iteration, so both series see the same state of the
        // machine. The table of identities is read whole, as it has no scope column to filter by.
        reads.push_back(bench_env::seconds([&] {
            QCoro::waitFor(c.db->table(
                QStringLiteral("SELECT rowid AS RowNo, * FROM MedPatient WHERE Scope = 'clinic-a'")));
            QCoro::waitFor(c.db->table(QStringLiteral("SELECT * FROM MedPatientIdent ORDER BY rowid")));
        }));
        state.SetIterationTime(t);
        builds.push_back(t);
    }
    state.counters["build_p50_ms"] = bench_env::percentile(builds, 0.5) * 1e3;
    state.counters["build_max_ms"] = bench_env::percentile(builds, 1.0) * 1e3;
    state.counters["read_p50_ms"] = bench_env::percentile(reads, 0.5) * 1e3;
    // Taken from the medians, so one disturbed iteration out of the five does not decide the
    // result.
    state.counters["ratio_to_read"] = bench_env::percentile(builds, 0.5) / bench_env::percentile(reads, 0.5);
    state.counters["load1"] = bench_env::loadAverage();
}
BENCHMARK(BM_FindLoad)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A change to patients after the index is loaded: the next load puts them in place. Against a full
// build of the same clinic in the same run.
void BM_FindLoadAfterChange(benchmark::State& state) {
    Corpus& c = corpus(int(state.range(0)));
    const int changed = int(state.range(1));
    QCoro::waitFor(med_store::_findLoad(c.db, "clinic-none"));
    // Serves two ends: it gives the build time that updates are compared with, and it leaves the
    // index loaded, which the iterations then change.
    const double build = bench_env::seconds([&] { QCoro::waitFor(med_store::_findLoad(c.db, "clinic-a")); });
    std::mt19937 rng(11u);
    std::vector<double> updates;
    int round = 0;
    for (auto _ : state) {
        QList<SqlStep> steps;
        // The random ids may repeat, so a batch can touch fewer than changed patients; the later
        // update then wins. The round number in the name makes each iteration write new names, as
        // otherwise a repeated update could leave a row as it was.
        for (int i = 0; i < changed; ++i)
            steps.append({QStringLiteral("UPDATE MedPatient SET Name = ?, Phone = ? WHERE Id = ?"),
                          QVariantList{QStringLiteral("Renamed %1 %2").arg(round).arg(i),
                                       QStringLiteral("0999%1").arg(i),
                                       QStringLiteral("p%1").arg(rng() % unsigned(c.people.size()))}});
        QCoro::waitFor(c.db->runBatch(steps));
        ++round;
        // Taken after the rows have changed but before the load. If the address is the same
        // afterwards, the load worked on the existing index; another address means a new one was
        // made, and the time would not be that of an update.
        const PatientIndex* before = med_store::_findIndex();
        const double t = bench_env::seconds([&] { QCoro::waitFor(med_store::_findLoad(c.db, "clinic-a")); });
        if (med_store::_findIndex() != before) state.SkipWithError("the index was built anew");
        state.SetIterationTime(t);
        updates.push_back(t);
    }
    state.counters["update_p50_ms"] = bench_env::percentile(updates, 0.5) * 1e3;
    state.counters["update_p95_ms"] = bench_env::percentile(updates, 0.95) * 1e3;
    state.counters["build_ms"] = build * 1e3;
    state.counters["ratio_to_build"] = bench_env::percentile(updates, 0.5) / build;
    state.counters["load1"] = bench_env::loadAverage();
}
// Six runs, three sizes by two amounts of change. Each size reuses the database that corpus() has
// already filled.
BENCHMARK(BM_FindLoadAfterChange)
    ->ArgsProduct({{10000, 100000, 300000}, {1, 500}})
    ->ArgNames({"patients", "changed"})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The values travel as plain integers through the benchmark's arguments and are cast back there.
// The output shows them as numbers, so field:0 is Name and field:4 is Ident; reordering them
// changes what earlier results mean.
enum Field { Name, NameEn, Phone, FileNo, Ident };

QString fieldOf(const Person& p, Field f) {
    switch (f) {
        case Name:
            return p.name;
        case NameEn:
            // Typed in lower case although the stored name has capitals, so a match depends on the
            // folding.
            return p.nameEn.toLower();
        case Phone:
            return p.phone;
        case FileNo:
            return p.fileNo;
        case Ident:
            return p.ident;
    }
    // Reached for a number outside the enum, as the value comes from a cast.
    return {};
}

// Every prefix of the field of 60 patients, one keystroke at a time, as a user types it.
void BM_FilterKeystrokes(benchmark::State& state) {
    Corpus& c = corpus(int(state.range(0)));
    const Field field = Field(state.range(1));
    QCoro::waitFor(med_store::_findLoad(c.db, "clinic-a"));
    const Scan scan(everyone(*c.db));

    std::mt19937 rng(7u + unsigned(field));
    QStringList typed;
    // Runs until at least 600 texts are gathered, so the number of patients depends on the field:
    // 60 phones of 10 digits are enough, while shorter file numbers take more. A patient with an
    // empty field adds nothing and another is drawn.
    while (typed.size() < 600) {
        const QString text = fieldOf(c.people[rng() % c.people.size()], field);
        // A prefix ending in a space is left out. From "ali omar" come "a", "al", "ali", then "ali
        // o", without "ali " in between.
        for (qsizetype len = 1; len <= text.size(); ++len)
            if (!text[len - 1].isSpace()) typed << text.left(len);
    }

    std::vector<double> ours;
    std::vector<double> plain;
    for (auto _ : state) {
        double round = 0;
        for (const QString& t : typed) {
            qsizetype a = 0;
            qsizetype b = 0;
            const double mine = bench_env::seconds([&] { a = med_store::_filter(t, 200).size(); });
            const double base = bench_env::seconds([&] { b = scan.filter(t, 200).size(); });
            // Both searches stop at 200 hits, so the counts are comparable. The check compares how
            // many patients were found, not which ones.
            if (a != b) state.SkipWithError("the index and the scan disagree");
            ours.push_back(mine);
            plain.push_back(base);
            // The iteration reports the index's time; the scan's goes into the counters alone.
            round += mine;
        }
        state.SetIterationTime(round);
    }
    double sumOurs = 0;
    double sumPlain = 0;
    for (const double t : ours) sumOurs += t;
    for (const double t : plain) sumPlain += t;
    state.counters["keys"] = double(ours.size());
    state.counters["p50_ms"] = bench_env::percentile(ours, 0.50) * 1e3;
    state.counters["p95_ms"] = bench_env::percentile(ours, 0.95) * 1e3;
    state.counters["scan_p95_ms"] = bench_env::percentile(plain, 0.95) * 1e3;
    state.counters["scan_p95_ratio"] = bench_env::percentile(ours, 0.95) / bench_env::percentile(plain, 0.95);
    // The sums weigh slow keystrokes more heavily, such as those that go through the whole list,
    // whereas the percentile ratio above looks at one point of each series.
    state.counters["ratio"] = sumOurs / sumPlain;
    state.counters["load1"] = bench_env::loadAverage();
}
// Fifteen runs, three sizes by five fields. A single iteration is enough, since it already times
// at least 600 keystrokes one by one.
BENCHMARK(BM_FilterKeystrokes)
    ->ArgsProduct({{10000, 100000, 300000}, {Name, NameEn, Phone, FileNo, Ident}})
    ->ArgNames({"patients", "field"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
