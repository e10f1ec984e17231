/*
 * Keeps an icon, a colour and an optional photo for items of a clinic, each identified by its kind
 * and its lower-cased reference. A save changes one picture and answers with the clinic's whole
 * list, which carries tags but no photo data. A client fetches the photos separately by naming the
 * keys it wants. One lock guards the pictures and the tag counter, and the handlers and direct
 * accessors share the same state.
 */
#include "support/clinic_pics.h"

#include <QMap>
#include <mutex>

namespace testing_support {

using OJson = nlohmann::ordered_json;

struct ClinicPics::State {
    std::function<QString(const QString&)> clinicOf;
    mutable std::mutex lock;
    QMap<QString, QList<Pic>> byClinic;  // clinic in lower case -> its pictures
    // One counter serves all clinics, so a tag handed out by a save is not handed out again for
    // another picture or clinic.
    int tags = 0;

    // The kind must match exactly while the reference matches in any case, which relies on stored
    // references being lower-case. The pointer goes stale once the clinic's list grows, and the
    // caller must hold the lock.
    Pic* find(const QString& clinic, const QString& kind, const QString& ref) {
        for (Pic& p : byClinic[clinic.toLower()])
            if (p.kind == kind && p.ref == ref.toLower()) return &p;
        return nullptr;
    }

    OJson listOf(const QString& clinic) const {
        OJson list = OJson::array();
        for (const Pic& p : byClinic.value(clinic.toLower()))
            list.push_back({{"kind", p.kind.toStdString()},
                            {"ref", p.ref.toStdString()},
                            {"icon", p.icon.toStdString()},
                            {"color", p.color},
                            {"tag", p.tag.toStdString()}});
        return list;
    }

    ClinicReply save(const ClinicRequest& r) {
        const QString clinic = clinicOf(r.user);
        const QString kind = r.field(QStringLiteral("kind")).value_or(QString());
        const QString ref = r.field(QStringLiteral("item")).value_or(QString()).trimmed().toLower();
        // Mode "1" removes the photo, "2" replaces it with the one sent, and any other value
        // leaves it alone while the icon and colour still change.
        const QString mode = r.field(QStringLiteral("photoMode")).value_or(QString());
        if (kind.isEmpty() || ref.isEmpty()) return ClinicReply::refuse(QStringLiteral("No item"));
        QByteArray photo;
        if (mode == QLatin1String("2")) {
            const QString url = r.field(QStringLiteral("photo")).value_or(QString());
            const QString head = QStringLiteral("data:image/jpeg;base64,");
            // Decoding is strict, so one invalid character refuses the whole photo. This happens
            // before the lock and before any entry is touched, so a refusal changes nothing.
            const auto decoded = QByteArray::fromBase64Encoding(url.mid(head.size()).toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!url.startsWith(head) || !decoded || decoded.decoded.isEmpty())
                return ClinicReply::refuse(QStringLiteral("The photo is not a JPEG"));
            photo = decoded.decoded;
        }
        std::lock_guard guard(lock);
        Pic* p = find(clinic, kind, ref);
        if (!p) {
            byClinic[clinic.toLower()].append(Pic{kind, ref});
            // Looked up again after the append, since find returned null and the new entry lives
            // in the list.
            p = &byClinic[clinic.toLower()].last();
        }
        p->icon = r.field(QStringLiteral("icon")).value_or(QString());
        // A missing or non-numeric colour becomes 0, and a missing icon becomes empty; neither
        // keeps its old value.
        p->color = r.field(QStringLiteral("color")).value_or(QString()).toInt();
        if (mode == QLatin1String("1")) {
            p->tag.clear();
            p->photo.clear();
        } else if (mode == QLatin1String("2")) {
            // Each photo saved gets a fresh tag, "t1", then "t2", even when the bytes are the same
            // as before.
            p->tag = QStringLiteral("t%1").arg(++tags);
            p->photo = photo;
        }
        return ClinicReply::ok({{"pics", listOf(clinic)}});
    }

    ClinicReply photos(const ClinicRequest& r) {
        const QString clinic = clinicOf(r.user);
        // One key per line, in the form kind:ref, compared in any letter case.
        const QStringList keys = r.field(QStringLiteral("keys")).value_or(QString()).split(u'\n');
        std::lock_guard guard(lock);
        OJson out = OJson::array();
        for (const Pic& p : byClinic.value(clinic.toLower())) {
            // An empty tag marks a picture without a photo. Those and unknown keys are left out of
            // the answer without an error.
            if (p.tag.isEmpty() || !keys.contains(p.kind + QLatin1Char(':') + p.ref, Qt::CaseInsensitive))
                continue;
            out.push_back({{"kind", p.kind.toStdString()},
                           {"ref", p.ref.toStdString()},
                           {"tag", p.tag.toStdString()},
                           {"photo", p.photo.toBase64().toStdString()}});
        }
        return ClinicReply::ok({{"pics", out}});
    }
};

ClinicPics::ClinicPics(ClinicServer& server, std::function<QString(const QString&)> clinicOf)
    : state_(std::make_shared<State>()) {
    // Set before the handlers are registered, because both call it to find the user's clinic.
    state_->clinicOf = std::move(clinicOf);
    const std::shared_ptr<State> s = state_;
    server.handle(QStringLiteral("Med/PicSave"), [s](const ClinicRequest& r) { return s->save(r); });
    server.handle(QStringLiteral("Med/Pics"), [s](const ClinicRequest& r) { return s->photos(r); });
}

ClinicPics::~ClinicPics() = default;

std::optional<ClinicPics::Pic> ClinicPics::of(const QString& clinic, const QString& kind,
                                              const QString& ref) const {
    std::lock_guard guard(state_->lock);
    // Copied while the lock is held, so the caller's picture is unaffected by later saves.
    if (const Pic* p = state_->find(clinic, kind, ref)) return *p;
    return std::nullopt;
}

void ClinicPics::put(const QString& clinic, Pic pic) {
    std::lock_guard guard(state_->lock);
    // Lower-cased to keep the form find expects. The tag is stored as given and the counter does
    // not move.
    pic.ref = pic.ref.toLower();
    if (Pic* p = state_->find(clinic, pic.kind, pic.ref)) {
        *p = pic;
        return;
    }
    state_->byClinic[clinic.toLower()].append(pic);
}

}  // namespace testing_support
