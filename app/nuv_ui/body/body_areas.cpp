/*
 * Converts between a set of areas and its prefixed letters; both directions walk the areas in
 * their fixed order.
 */
#include "nuv_ui/body/body_areas.h"

namespace {
QString prefix() {
    return QStringLiteral("body_");
}
}  // namespace

bool BodyAreas::isBody(const QString& text) {
    return text.startsWith(prefix());
}

BodyAreaSet BodyAreas::parse(const QString& text) {
    BodyAreaSet out;
    if (!isBody(text)) return out;
    const QString letters = text.mid(prefix().size());
    // Order and repeats in the text don't matter: "body_fhf" gives hands and feet, which code()
    // writes as "body_hf".
    for (BodyArea a : body_area::all())
        if (letters.contains(body_area::code(a))) out.insert(a);
    return out;
}

QString BodyAreas::code(const BodyAreaSet& areas) {
    if (areas.isEmpty()) return {};
    QString out = prefix();
    for (BodyArea a : areas.list()) out += body_area::code(a);
    return out;
}
