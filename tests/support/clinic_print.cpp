/*
 * Answers two print requests with JSON a test stored beforehand; setters and handlers meet in one
 * mutex-guarded state, so replies can change while the server runs.
 */
#include "support/clinic_print.h"

#include <QMap>
#include <mutex>

namespace testing_support {

using OJson = nlohmann::ordered_json;

struct ClinicPrint::State {
    std::mutex lock;
    OJson designs = OJson{{"ok", true}, {"kinds", OJson::object()}};
    QMap<QString, OJson> bills;
};

ClinicPrint::ClinicPrint(ClinicServer& server) : state_(std::make_shared<State>()) {
    // The handlers hold their own shared pointer, so the state outlives this object if the server
    // still calls them.
    auto s = state_;
    server.handle(QStringLiteral("Med/PrintDesigns"), [s](const ClinicRequest&) {
        std::lock_guard guard(s->lock);
        return ClinicReply::json(s->designs);
    });
    server.handle(QStringLiteral("Med/BillDoc"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        // A request without the field looks up the empty id, normally refused like an unknown
        // visit.
        const QString visit = r.field(QStringLiteral("visitId")).value_or(QString());
        if (!s->bills.contains(visit)) return ClinicReply::refuse(QStringLiteral("no bill"));
        return ClinicReply::json(s->bills.value(visit));
    });
}

void ClinicPrint::setDesigns(const OJson& reply) {
    std::lock_guard guard(state_->lock);
    // Replaces the whole reply, so kinds set earlier do not accumulate.
    state_->designs = reply;
}

void ClinicPrint::setBillDoc(const QString& visitId, const OJson& reply) {
    std::lock_guard guard(state_->lock);
    // A second reply for the same visit replaces the first.
    state_->bills.insert(visitId, reply);
}

OJson ClinicPrint::designsReply(const QString& kind, const OJson& designs, const OJson& scalars) {
    OJson kinds = OJson::object();
    kinds[kind.toStdString()] = OJson{{"designs", designs}, {"scalars", scalars}};
    return OJson{{"ok", true}, {"kinds", kinds}};
}

}  // namespace testing_support
