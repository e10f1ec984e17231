// A program that saves patients and attachments in a loop, for the test that kills it at random. It
// works on the data folder its environment names (LOCALAPPDATA, XDG_CONFIG_HOME) as the signed-in
// user "omar" of "clinic-a", and prints one line to stdout when a save has completed:
//     patient <id>
//     attachment <id>
// The bytes of an attachment are those of `save_loop::bytesOf(id)`, so the test can check them.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "support/key_derivation.h"
#include "support/save_loop.h"

namespace {

void say(const char* what, const QString& id) {
    std::printf("%s %s\n", what, id.toLatin1().constData());
    std::fflush(stdout);
}

QCoro::Task<> loop() {
    QCoro::Task<> choosing = LocalStore::useOwner(QString::fromLatin1(save_loop::scope));
    co_await choosing;
    for (int n = 0;; ++n) {
        MedPatient p;
        p.Name = QStringLiteral("Loop %1").arg(n);
        p.Phone = QStringLiteral("0933%1").arg(n, 6, 10, QLatin1Char('0'));
        QCoro::Task<> saving = MedStore::save(p);
        co_await saving;
        say("patient", p.Id);
        QCoro::Task<MedAttachment> attaching = MedStore::addAttachment(
            p.Id, std::nullopt, QStringLiteral("photo"), QStringLiteral("Scan"), QStringLiteral("scan.jpg"),
            QStringLiteral("image/jpeg"), save_loop::bytesOf(p.Id));
        const MedAttachment a = co_await attaching;
        say("attachment", a.Id);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The test opens this program's files with its own key derivation rounds.
    if (!testing_support::setDefaultKeyRounds(testing_support::testKeyRounds)) return 1;
    QCoreApplication app(argc, argv);
    AppSession::setSnapshot(
        Js(OJson::parse(R"({"ok": true, "user": {"name": "Omar", "userName": "omar"}})")));
    AppSession::setScope(QString::fromLatin1(save_loop::scope));
    QTimer::singleShot(0, [] {
        [](QCoro::Task<> running) -> QCoro::Task<> {
            try {
                co_await running;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "save loop failed: %s\n", e.what());
                std::fflush(stderr);
                QCoreApplication::exit(1);
            }
        }(loop());
    });
    return app.exec();
}
