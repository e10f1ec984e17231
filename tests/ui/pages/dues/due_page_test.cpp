#include "ui/pages/dues/due_page.h"

#include <gtest/gtest.h>

namespace {

MedDebtor dueDebtor(const QString& id, const QString& name, long long fileNo, const QString& phone,
                    double amount, const QString& oldest) {
    MedDebtor d(id);
    d.name = name;
    d.fileNo = fileNo;
    d.phone = phone;
    d.amount = amount;
    d.oldestText = oldest;
    return d;
}

QStringList dueIds(const QList<MedDebtor>& rows) {
    QStringList out;
    for (const MedDebtor& d : rows) out << d.patientId;
    return out;
}

}  // namespace

TEST(DuePageRows, SearchByNameWholeFileNumberOrAnyPartOfThePhone) {
    const QList<MedDebtor> debtors{
        dueDebtor("a", "Rana Haddad", 120, "0944 555 000", 300, "2026-01-05T09:00:00"),
        dueDebtor("b", "Omar", 7, "0933 123 456", 300, "2026-01-02T09:00:00"),
        dueDebtor("c", "Lina", 0, "", 50, ""),
    };
    struct Case {
        const char* query;
        QStringList ids;
    };
    const Case cases[] = {
        {"", {"b", "a", "c"}},  // largest first; equal amounts by the earlier oldest date
        {"  rana ", {"a"}},     // trimmed, any case
        {"١٢٠", {"a"}},         // Arabic-Indic digits find file 120
        {"12", {"b"}},          // only the phone of b holds 12; file 120 is not 12
        {"٥٥٥", {"a"}},         // a part of a phone, in Arabic-Indic digits
        {"7", {"b"}},           // a whole file number
        {"zzz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dueIds(DuePage::_shown(debtors, QString::fromUtf8(c.query), false)), c.ids) << c.query;
    EXPECT_EQ(dueIds(DuePage::_shown(debtors, "", true)), QStringList({"b", "a", "c"}));
    EXPECT_TRUE(DuePage::_shown(std::nullopt, "", false).isEmpty());
}
