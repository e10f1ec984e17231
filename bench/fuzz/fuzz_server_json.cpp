// libFuzzer target: any bytes, read as a server reply or a stored JSON column, through the lenient
// reader `Js`, every record reader that takes server or stored JSON values, the stored records of
// the sign-in services and the claim batch document. Expected refusals (type errors of the readers)
// are fine; a crash or a sanitizer report is a fault.
//
// Needs clang and is never built by CI. From the source folder:
//     cmake -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
//         -DNUV_BUILD_FUZZ=ON -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_BENCH=OFF \
//         -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow \
//             -fno-sanitize-recover=all"
//     ninja -C build/fuzz fuzz_server_json
//     build/fuzz/bench/fuzz/fuzz_server_json -max_total_time=300 corpus/ bench/fuzz/seeds/
// Inputs that found faults are kept as cases of the test suites, not here.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/text/js.h"
#include "data/records/insurance.h"
#include "data/records/lab.h"
#include "data/records/lab_sheet.h"
#include "data/records/lab_test.h"
#include "data/records/med_charge.h"
#include "data/records/med_essentials.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "data/records/used_item.h"
#include "data/records/work_hours.h"
#include "data/store/med_store.h"
#include "print/docs/documents.h"
#include "session/onboard_state.h"
#include "session/saved_cred.h"

namespace {

// Runs one reader; the readers' own refusals are expected for bad input.
template <typename F>
void attempt(F read) {
    try {
        read();
    } catch (const std::exception&) {
    }
}

void everyGetter(const Js& j) {
    for (const auto& [k, v] : j.lower().items()) {
        const QString key = QString::fromStdString(k);
        (void)j.b(key);
        (void)j.i(key);
        (void)j.i<int>(key);
        (void)j.iN<short>(key);
        (void)j.d(key);
        (void)j.s(key);
        (void)j.sn(key);
        attempt([&] { everyGetter(j.o(key)); });
        attempt([&] {
            for (const Js& e : j.list(key)) (void)e.raw().size();
        });
    }
    (void)j.strMap();
}

void asObject(const OJson& value) {
    const Js j(value);
    everyGetter(j);
    attempt([&] { (void)MedEssentials::fromJs(j); });
    attempt([&] { (void)MedStore::patientFromServer(value); });
    attempt([&] { (void)InsCompany::fromJson(value); });
    attempt([&] { (void)InsCover::fromJson(value); });
    attempt([&] { (void)InsRule::fromJson(value); });
    attempt([&] { (void)BillRule::fromJson(value); });
    attempt([&] { (void)WorkHours::fromJson(value); });
    attempt([&] { (void)LabValue::fromJson(value); });
    attempt([&] { (void)MedSafetyItem::fromJson(value); });
    attempt([&] { (void)MedCharge::fromJson(value); });
    attempt([&] { (void)MedDx::fromJson(value); });
    attempt([&] { (void)MedRx::fromJson(value); });
    attempt([&] { (void)MedDeviceUse::fromJson(value); });
    attempt([&] { (void)LabTest::fromJs(j); });
    attempt([&] { (void)SavedCred::fromJson(value); });
    attempt([&] { (void)OnboardState::fromJs(j); });
    attempt([&] { (void)documents::claimBatchHtml(j, QString()); });
}

// A stored JSON column: the list readers never fail, and the money read from the lines is split.
void asColumn(const QString& text) {
    const QList<MedCharge> charges = MedCharge::listOf(text);
    (void)MedCharge::totalOf(charges);
    (void)MedPatient::readSafety(text);
    (void)UsedItem::parse(text);
    if (const auto sheet = LabSheet::parse(text)) {
        (void)Lab::render(*sheet);
        (void)Lab::clean(*sheet);
        for (const LabValue& v : sheet->values) (void)Lab::rangeText(v);
    }
    const QList<InsCover> covers = InsCover::listOf(text);
    attempt([&] {
        (void)MedStore::splitOf(charges, covers.isEmpty() ? std::nullopt : std::optional(covers[0]));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OJson value = OJson::parse(text, nullptr, false);
    if (value.is_discarded()) return 0;
    asObject(value);
    if (value.is_array())
        for (const OJson& e : value) asObject(e);
    asColumn(QString::fromStdString(text));
    return 0;
}
