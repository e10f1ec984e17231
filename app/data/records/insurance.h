#pragma once
// The clinic's insurance and tax terms: companies with per-service rules, patients' policies, tax rule.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT InsRule {
    long long srv = 0;
    std::optional<double> price;
    bool out = false;
    bool appr = false;

    static InsRule fromJson(const OJson& map);
    OJson toJson() const;
};

struct NUV_APP_EXPORT InsCompany {
    QString id;
    QString name, nameEn, phone, note;
    int shareKind = 0;  // 0 a percentage of the covered charges, 1 a fixed amount per visit
    double sharePct = 0;
    double shareFixed = 0;
    std::optional<double> shareMax;
    std::optional<double> coverMax;
    double discPct = 0;
    QList<InsRule> rules;
    bool active = true;
    int sort = 0;
    int policies = 0;  // counted by the server; read, never written

    static InsCompany fromJson(const OJson& map);
    OJson toJson() const;
    // The patient's share as shown on a bill: the fixed amount, or the percentage with "%".
    QString shareLabel() const;
    // Read back from the JSON form, with the policies count carried over.
    InsCompany copy() const;
};

struct NUV_APP_EXPORT InsCover {
    QString id;
    QString compId;
    QString memberNo;
    QString plan;
    std::optional<double> sharePct;
    std::optional<QDateTime> validTo;
    QString holder;
    QString relation;
    bool active = true;
    int sort = 0;

    static InsCover fromJson(const OJson& map);
    OJson toJson() const;
    // The covers stored in a patient's CoversJson; a damaged element is skipped, never the whole list.
    static QList<InsCover> listOf(const std::optional<QString>& text);
    static QString jsonOf(const QList<InsCover>& covers);
    // Active and not past its last day (valid through the whole of that day).
    bool validOn(const QDateTime& when) const;
    InsCover copy() const;
    // Past its last day (today's local date); never without an end.
    bool expired() const;
};

struct NUV_APP_EXPORT BillRule {
    double std = 0;    // standard tax rate, percent
    bool inc = false;  // prices include the tax

    static std::optional<BillRule> fromJson(const OJson& value);
    OJson toJson() const;
};

namespace insjson {
// The key as given, else with its first letter in upper case ("id" -> "Id"); null when neither is present.
NUV_APP_EXPORT const OJson* value(const OJson& map, const char* key);
}  // namespace insjson
