#pragma once
// One test of the clinic's lab test catalogue: names, group, unit, kind, the reference range with an
// optional range for women, critical limits, the answers of a text test and the services ordering it.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/lab_sheet.h"

struct NUV_APP_EXPORT LabTest {
    QString id;
    QString name;    // as the clinic writes it
    QString nameEn;  // may be empty
    QString grp;
    QString unit;
    QString normal;  // the expected answer of a text test
    int kind = 0;    // 1 text, 0 number
    long long sort = 0;
    std::optional<double> low, high;
    std::optional<double> lowF, highF;  // the range for women, when it differs
    std::optional<double> critLow, critHigh;
    QStringList choices;
    QList<long long> srv;  // ids of the services that order the test

    // Keys in any letter case. Limits are numbers or texts that spell one, anything else absent.
    // Raises JsTypeError when "choices" or "srv" is present but not a list.
    static LabTest fromJs(const Js& j);
    // The cached form, camelCase keys, absent limits as null.
    OJson toJson() const;
    // The body that saves the test on the server: PascalCase keys, no sort position.
    OJson payload() const;
    // The English name when there is one, else the name.
    QString title() const { return nameEn.isEmpty() ? name : nameEn; }
    // A blank value for a patient of that sex (1 male, 2 female, else unknown) with the range that
    // applies: the women's for a woman, the general one for a man or when there is no women's range,
    // and for an unknown sex the union of both (a side either range leaves open stays open).
    LabValue toValue(int sex) const;

    bool operator==(const LabTest&) const = default;
};
