#pragma once
// The body areas a service can be done on, and a set of them kept in area order.
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "app_export.h"

enum class BodyArea { hands, feet, face, underarms, arms, legs, back, bikini, neck, full };

namespace body_area {
constexpr int kCount = 10;
NUV_APP_EXPORT const std::array<BodyArea, kCount>& all();
NUV_APP_EXPORT QString name(BodyArea a);
NUV_APP_EXPORT QChar code(BodyArea a);
// The localisation key of its display text: "body." and the name.
NUV_APP_EXPORT QString textKey(BodyArea a);
}  // namespace body_area

class NUV_APP_EXPORT BodyAreaSet {
  public:
    BodyAreaSet() = default;
    BodyAreaSet(std::initializer_list<BodyArea> areas) {
        for (BodyArea a : areas) insert(a);
    }
    bool contains(BodyArea a) const { return bits_ & bit(a); }
    // Counts as chosen: in the set, or the whole body is.
    bool isOn(BodyArea a) const { return contains(a) || contains(BodyArea::full); }
    void insert(BodyArea a) { bits_ |= bit(a); }
    void remove(BodyArea a) { bits_ &= std::uint16_t(~bit(a)); }
    void toggle(BodyArea a) { bits_ ^= bit(a); }
    bool isEmpty() const { return bits_ == 0; }
    QList<BodyArea> list() const;
    bool operator==(const BodyAreaSet&) const = default;

  private:
    static std::uint16_t bit(BodyArea a) { return std::uint16_t(1u << int(a)); }
    std::uint16_t bits_ = 0;
};
