#pragma once
// The colours of the current palette, read afresh on every call so that painting follows a change.
#include <QColor>

#include "app_export.h"
#include "nuv_ui/theme/nuv_palette.h"

class NUV_APP_EXPORT C {
  public:
    static QColor bg();
    static QColor coat();
    static QColor coatShade();
    static QColor line();
    static QColor lineStrong();
    static QColor lineSoft();
    static QColor ink();
    static QColor muted();
    static QColor title();
    static QColor accent();
    static QColor accentDeep();
    static QColor accentSoft();
    static QColor deep();
    static QColor deeper();
    static QColor onDeep();
    static QColor onDeepMuted();
    static QColor onDeepFill();
    static QColor bandLine();
    static QColor onAccent();
    static QColor bandChip();
    static QColor onBandChip();
    // Background of a short passing notice.
    static QColor toast();

    // The semantic set of the current palette (light or dark).
    static const NuvMeaning& m();
    static QColor success();
    static QColor successSoft();
    static QColor danger();
    static QColor dangerSoft();
    static QColor amber();
    static QColor amberSoft();
    static QColor inactive();
    static QColor inactiveSoft();
    static QColor errorText();
    static QColor okText();
    static QColor okFill();
    static QColor highText();
    static QColor highFill();
    static QColor highMark();
    static QColor critText();
    static QColor critFill();

    static QColor tone(QRgb argb);
    static QColor mean(QRgb argb);
};

// An ARGB value as a colour, alpha included (QColor(QRgb) would drop it).
inline QColor argb(QRgb v) {
    return QColor::fromRgba(v);
}
