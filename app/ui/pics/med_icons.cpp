#include "ui/pics/med_icons.h"

#include <QHash>

const QList<MedIcon>& MedIcons::all() {
    static const QList<MedIcon> table{
        {QStringLiteral("medical_services"), 61705},
        {QStringLiteral("stethoscope"), 63493},
        {QStringLiteral("dentistry"), 57510},
        {QStringLiteral("radiology"), 57637},
        {QStringLiteral("labs"), 57605},
        {QStringLiteral("cardiology"), 57500},
        {QStringLiteral("ophthalmology"), 57621},
        {QStringLiteral("dermatology"), 57511},
        {QStringLiteral("pediatrics"), 57629},
        {QStringLiteral("gynecology"), 57588},
        {QStringLiteral("pregnant_woman"), 62961},
        {QStringLiteral("orthopedics"), 63639},
        {QStringLiteral("neurology"), 57614},
        {QStringLiteral("pulmonology"), 57636},
        {QStringLiteral("gastroenterology"), 57585},
        {QStringLiteral("nephrology"), 57613},
        {QStringLiteral("urology"), 57655},
        {QStringLiteral("ent"), 57514},
        {QStringLiteral("endocrinology"), 57513},
        {QStringLiteral("oncology"), 57620},
        {QStringLiteral("psychiatry"), 57635},
        {QStringLiteral("physical_therapy"), 57630},
        {QStringLiteral("emergency"), 57835},
        {QStringLiteral("surgical"), 57649},
        {QStringLiteral("vaccines"), 57656},
        {QStringLiteral("ecg_heart"), 63209},
        {QStringLiteral("monitor_heart"), 60066},
        {QStringLiteral("glucose"), 58528},
        {QStringLiteral("hematology"), 57590},
        {QStringLiteral("microbiology"), 57612},
        {QStringLiteral("allergy"), 58958},
        {QStringLiteral("nutrition"), 57616},
        {QStringLiteral("spa"), 60236},
        {QStringLiteral("eyeglasses"), 63214},
        {QStringLiteral("hearing"), 57379},
        {QStringLiteral("pill"), 57631},
        {QStringLiteral("ward"), 57660},
        {QStringLiteral("skeleton"), 63641},
        {QStringLiteral("body_system"), 57497},
        {QStringLiteral("sensors"), 58654},
        {QStringLiteral("vital_signs"), 58960},
        {QStringLiteral("home_health"), 58553},
        {QStringLiteral("syringe"), 57651},
        {QStringLiteral("bloodtype"), 61412},
        {QStringLiteral("healing"), 58355},
        {QStringLiteral("ecg"), 63503},
        {QStringLiteral("thermometer"), 59462},
        {QStringLiteral("content_cut"), 57678},
    };
    return table;
}

std::optional<int> MedIcons::of(const QString& name) {
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> out;
        for (const MedIcon& icon : all()) out.insert(icon.name, icon.glyph);
        return out;
    }();
    const auto found = byName.constFind(name);
    if (found == byName.constEnd()) return std::nullopt;
    return *found;
}

QString MedIcons::deviceDefault(const QString& kind) {
    static const QHash<QString, QString> defaults{
        {QStringLiteral("ct"), QStringLiteral("body_system")},
        {QStringLiteral("mri"), QStringLiteral("neurology")},
        {QStringLiteral("echo"), QStringLiteral("cardiology")},
        {QStringLiteral("xray"), QStringLiteral("radiology")},
        {QStringLiteral("us"), QStringLiteral("sensors")},
        {QStringLiteral("laser-eye"), QStringLiteral("ophthalmology")},
        {QStringLiteral("laser-skin"), QStringLiteral("dermatology")},
        {QStringLiteral("ecg"), QStringLiteral("monitor_heart")},
        {QStringLiteral("endo"), QStringLiteral("gastroenterology")},
    };
    return defaults.value(kind, QStringLiteral("vital_signs"));
}
