/*
 * Tables indexed by the enumerator's value give each area its name and code letter, and a set is
 * listed by testing its bits in the order of all().
 */
#include "nuv_ui/body/body_area.h"

const std::array<BodyArea, body_area::kCount>& body_area::all() {
    static const std::array<BodyArea, kCount> areas{
        BodyArea::hands, BodyArea::feet, BodyArea::face,   BodyArea::underarms, BodyArea::arms,
        BodyArea::legs,  BodyArea::back, BodyArea::bikini, BodyArea::neck,      BodyArea::full};
    return areas;
}

QString body_area::name(BodyArea a) {
    static const char* const names[kCount] = {"hands", "feet", "face",   "underarms", "arms",
                                              "legs",  "back", "bikini", "neck",      "full"};
    return QString::fromLatin1(names[int(a)]);
}

QChar body_area::code(BodyArea a) {
    // One letter per enumerator in declaration order: feet is 1 and gives 'f'. The extra element
    // holds the terminating null.
    static const char codes[kCount + 1] = "hfvualbknx";
    return QChar::fromLatin1(codes[int(a)]);
}

QString body_area::textKey(BodyArea a) {
    return QStringLiteral("body.") + name(a);
}

QList<BodyArea> BodyAreaSet::list() const {
    QList<BodyArea> out;
    for (BodyArea a : body_area::all())
        if (contains(a)) out.append(a);
    return out;
}
