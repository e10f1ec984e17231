// Sequential "Med/Essentials" round trips on loopback through ApiClient (framing, deadline timer,
// cookie jar, classification, network log, Js) against the same requests through a bare
// QNetworkAccessManager that only posts, reads and parses the reply, in the same run against the
// same clinic server stand-in.
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <stdexcept>

#include "bench_env.h"
#include "core/l10n/l10n.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "support/clinic_server.h"

namespace {

using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::ClinicServer;

// A clinic's essentials of a realistic size: departments, doctors and a catalogue of services.
OJson essentials() {
    OJson services = OJson::array();
    for (int i = 1; i <= 60; ++i)
        services.push_back(
            {{"id", i}, {"name", "خدمة " + std::to_string(i)}, {"price", 150.0 + i}, {"active", true}});
    OJson doctors = OJson::array();
    for (int i = 1; i <= 8; ++i)
        doctors.push_back({{"userName", "dr" + std::to_string(i)}, {"name", "Doctor"}});
    return {{"clinic", {{"name", "Al Noor"}, {"slug", "alnoor"}}},
            {"role", 1},
            {"rights", -1},
            {"doctors", doctors},
            {"services", services}};
}

QCoro::Task<OJson> bareRoundTrip(QNetworkAccessManager& http, QNetworkRequest request) {
    std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArray()));
    auto finishing = qCoro(reply.get()).waitForFinished();
    co_await finishing;
    if (reply->error() != QNetworkReply::NoError) throw std::runtime_error("bare request failed");
    co_return OJson::parse(reply->readAll().toStdString());
}

void BM_EssentialsThroughApiClientVsBareClient(benchmark::State& state) {
    ClinicServer server;
    server.addUser("alnoor", "dr.sami", "pw");
    const OJson body = essentials();
    server.handle("Med/Essentials", [body](const ClinicRequest&) { return ClinicReply::ok(body); });
    server.start();
    QCoro::waitFor(DeviceIdent::init());
    QCoro::waitFor(ApiClient::init());
    QCoro::waitFor(ApiClient::setMode("local"));
    QCoro::waitFor(ApiClient::setLocalUrl(server.baseUrl()));
    if (!QCoro::waitFor(ApiClient::login("alnoor", "dr.sami", "pw", QString())).b("ok"))
        throw std::runtime_error("sign-in failed");

    // The bare client sends what ApiClient sends: the same headers and the session cookie.
    QNetworkAccessManager bare;
    QNetworkRequest request(QUrl(server.baseUrl() + "/Med/Essentials"));
    request.setRawHeader("content-type", "application/x-www-form-urlencoded; charset=utf-8");
    request.setRawHeader("X-TMed-Device", DeviceIdent::deviceId().toUtf8());
    request.setRawHeader("X-TMed-Install", DeviceIdent::installId().toUtf8());
    request.setRawHeader("X-TMed-Client", DeviceIdent::client().toUtf8());
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("Cookie", ApiClient::cookies().header(L::lang()));
    // Both clients open their connection before timing starts.
    QCoro::waitFor(bareRoundTrip(bare, request));
    QCoro::waitFor(ApiClient::postForm("Med/Essentials"));

    double ours = 0;
    double plain = 0;
    bool oursFirst = true;
    const auto timeOurs = [&] {
        const double t = bench_env::seconds([] {
            if (!QCoro::waitFor(ApiClient::postForm("Med/Essentials")).b("ok"))
                throw std::runtime_error("refused");
        });
        ours += t;
        return t;
    };
    const auto timeBare = [&] {
        plain += bench_env::seconds(
            [&] { benchmark::DoNotOptimize(QCoro::waitFor(bareRoundTrip(bare, request))); });
    };
    for (auto _ : state) {
        // Alternating which goes first keeps either from always meeting a warmer server.
        if (oursFirst) {
            state.SetIterationTime(timeOurs());
            timeBare();
        } else {
            timeBare();
            state.SetIterationTime(timeOurs());
        }
        oursFirst = !oursFirst;
    }
    server.stop();
    state.counters["ratio"] = ours / plain;
    state.counters["bare_us"] = plain / double(state.iterations()) * 1e6;
    state.counters["ours_us"] = ours / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_EssentialsThroughApiClientVsBareClient)
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_env::runAll(argc, argv);
}
