/*
 * Copies one design object of the server's reply into a PrintDesign. Paper size and layout may
 * stay unset, and the layout is kept as raw text, so a broken one does not fail here.
 */
#include "print/designs/print_design.h"

PrintDesign PrintDesign::fromJs(const Js& j) {
    PrintDesign d;
    d.rid = j.i(QStringLiteral("rid"));
    d.name = j.s(QStringLiteral("name"));
    d.isDefault = j.b(QStringLiteral("isDefault"));
    d.paperSize = j.sn(QStringLiteral("paperSize"));
    d.orientation = j.i<int>(QStringLiteral("orientation"));
    d.marginTop = j.d(QStringLiteral("marginTop"));
    d.marginBottom = j.d(QStringLiteral("marginBottom"));
    d.marginLeft = j.d(QStringLiteral("marginLeft"));
    d.marginRight = j.d(QStringLiteral("marginRight"));
    d.layoutJson = j.sn(QStringLiteral("layoutJson"));
    return d;
}
