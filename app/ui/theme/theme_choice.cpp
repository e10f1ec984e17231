/*
 * Keeps the palette in force in step with two stores: the device preference and, when an owner is
 * selected, that owner's entry. Loading reads an id and applies its palette; choosing applies
 * first and stores afterwards, owner before device. Two function-local statics hold the remembered
 * device id and the owner's store for the whole process.
 */
#include "ui/theme/theme_choice.h"

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

const QString kDevicePref = QStringLiteral("theme.device");
const QString kUserEntry = QStringLiteral("ui.theme");

std::optional<QString>& remembered() {
    static std::optional<QString> id;
    return id;
}

std::shared_ptr<ThemeUserStore>& userStore() {
    static std::shared_ptr<ThemeUserStore> s;
    return s;
}

// The store when an owner is selected.
ThemeUserStore* ownerStore() {
    ThemeUserStore* s = userStore().get();
    return (s && !s->owner().isEmpty()) ? s : nullptr;
}

}  // namespace

std::optional<QString> ThemeChoice::deviceId() {
    return remembered();
}

void ThemeChoice::setUserStore(std::shared_ptr<ThemeUserStore> store) {
    userStore() = std::move(store);
}

QCoro::Task<> ThemeChoice::loadDevice() {
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    remembered() = prefs->getString(kDevicePref);
    NuvTheme::use(NuvTheme::byId(remembered()));
}

QCoro::Task<> ThemeChoice::_remember(const NuvPalette& palette) {
    // `id` is copied before the first suspension, so nothing after it reads `palette`. The
    // remembered id changes at once, before the preference is written.
    const QString id = palette.id;
    remembered() = id;
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    auto write = prefs->setString(kDevicePref, id);
    co_await write;
}

QCoro::Task<> ThemeChoice::choose(const NuvPalette& palette) {
    NuvTheme::use(palette);
    if (ThemeUserStore* store = ownerStore()) {
        OJson entry = OJson::object();
        entry["id"] = palette.id.toStdString();
        auto write = store->setJson(kUserEntry, entry);
        co_await write;
    }
    auto remember = _remember(palette);
    co_await remember;
}

QString ThemeChoice::name(const NuvPalette& palette) {
    return L::t(QStringLiteral("theme.") + palette.id);
}

QCoro::Task<> ThemeChoice::loadUser() {
    ThemeUserStore* store = ownerStore();
    if (!store) co_return;
    auto read = store->getJson(kUserEntry);
    const OJson j = co_await read;
    std::optional<QString> id;
    // Anything but an object with a string "id" leaves `id` empty, and `byId` then picks the
    // palette that replaces the device's one.
    if (j.is_object()) {
        auto it = j.find("id");
        if (it != j.end() && it->is_string()) id = QString::fromStdString(it->get<std::string>());
    }
    const NuvPalette& p = NuvTheme::byId(id);
    NuvTheme::use(p);
    // The id of the applied palette is compared, not the one read, so an unknown stored id is not
    // remembered; when both match, the write is skipped.
    if (remembered() != p.id) {
        auto remember = _remember(p);
        co_await remember;
    }
}
