/*
 * Checks how results and attachments are read from and written to their database rows, and how a
 * result's lab and used texts are turned into JSON for sending or into a lab sheet. Two helpers
 * write a filled record to a row, and the tests read it back, often after damaging one column.
 */
#include <gtest/gtest.h>

#include "data/records/med_attachment.h"
#include "data/records/med_result.h"

namespace {

// The row comes from toRow() itself, so its columns follow the record; Lab and Used keep their
// defaults.
QVariantMap resultRow() {
    MedResult r;
    r.Id = "r1";
    r.Scope = "clinic1";
    r.ApptId = "t1";
    r.PatientId = "p1";
    r.DeptId = "lab";
    r.Text = "Normal";
    r.CreatedBy = "tech";
    r.CreatedByName = "Lab Tech";
    r.CreatedAt = QDateTime(QDate(2026, 2, 3), QTime(9, 30));
    r.ServerStamp = 8;
    r.Dirty = true;
    return r.toRow().toMap();
}

TEST(MedResult, RowColumnsAndRoundTrip) {
    const OrderedRow r = MedResult::fromRow(resultRow()).toRow();
    EXPECT_EQ(r.columns(), QStringList({"Id", "Scope", "ApptId", "PatientId", "DeptId", "Text", "Lab", "Used",
                                        "CreatedBy", "CreatedByName", "CreatedAt", "ServerStamp", "Dirty"}));
    EXPECT_EQ(r.toMap(), resultRow());
    EXPECT_EQ(r.value("CreatedAt").toString(), "2026-02-03T09:30:00");
    // The flag is stored as a number, not as a truth value.
    EXPECT_EQ(r.value("Dirty").toInt(), 1);
}

TEST(MedResult, NullLabAndUsedGiveShortPayload) {
    QVariantMap row = resultRow();
    // Null is accepted for these two columns and reads as empty text. Empty text then leaves the
    // key out of the payload instead of sending an empty value.
    row.insert("Lab", QVariant());
    row.insert("Used", QVariant());
    const MedResult r = MedResult::fromRow(row);
    EXPECT_EQ(r.Lab, "");
    EXPECT_EQ(r.payload().dump(), R"({"Id":"r1","ApptId":"t1","Text":"Normal"})");
}

TEST(MedResult, PayloadSendsDecodedLabAndUsed) {
    MedResult r = MedResult::fromRow(resultRow());
    // The column holds JSON as text, but the payload carries it as a nested object; sending the
    // text itself would arrive as a quoted string.
    r.Lab = R"({"tests":[]})";
    r.Used = R"([{"n":"Gauze","a":"2"}])";
    EXPECT_EQ(
        r.payload().dump(),
        R"({"Id":"r1","ApptId":"t1","Text":"Normal","Lab":{"tests":[]},"Used":[{"n":"Gauze","a":"2"}]})");
    // Broken text stops the payload with an exception, so a caller must be ready for it. This
    // differs from sheet(), which answers unreadable Lab text with no value.
    r.Used = "[broken";
    EXPECT_THROW(r.payload(), std::runtime_error);
}

TEST(MedResult, RequiredColumnsRaise) {
    for (const char* c : {"Id", "Text", "CreatedByName", "CreatedAt", "ServerStamp"}) {
        QVariantMap row = resultRow();
        // The column is taken out altogether, not set to null as in the test above.
        row.remove(c);
        EXPECT_THROW(MedResult::fromRow(row), RowError) << c;
    }
}

QVariantMap attachmentRow() {
    MedAttachment a;
    a.Id = "f1";
    a.Scope = "clinic1";
    a.PatientId = "p1";
    a.ApptId = "t1";
    a.Kind = "xray";
    a.FileName = "chest.jpg";
    a.SizeBytes = 123456;
    a.Sha256 = "ab";
    a.TakenAt = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
    return a.toRow().toMap();
}

TEST(MedAttachment, DefaultsAndRoundTrip) {
    const OrderedRow fresh = MedAttachment().toRow();
    EXPECT_EQ(fresh.size(), 17);
    // A fresh attachment belongs to no form or visit, and both are written as null rather than as
    // empty text.
    EXPECT_TRUE(fresh.value("FormId").isNull());
    EXPECT_EQ(fresh.value("Kind").toString(), "photo");
    EXPECT_EQ(fresh.value("Mime").toString(), "image/jpeg");
    EXPECT_TRUE(fresh.value("VisitId").isNull());
    const MedAttachment a = MedAttachment::fromRow(attachmentRow());
    EXPECT_EQ(a.toRow().toMap(), attachmentRow());
    EXPECT_FALSE(a.VisitId.has_value());
    EXPECT_EQ(a.ApptId.value(), "t1");
}

TEST(MedResult, SheetReadsTheLabColumn) {
    MedResult r;
    EXPECT_FALSE(r.sheet().has_value());
    r.Lab = "not json";
    EXPECT_FALSE(r.sheet().has_value());
    // The short keys of the stored text map to the sheet's fields: "v" at the top is the list of
    // values, while "v" inside an entry is that entry's reading.
    r.Lab = R"({"v": [{"n": "Hb", "v": "13.5"}], "note": "fasting"})";
    const std::optional<LabSheet> sheet = r.sheet();
    ASSERT_TRUE(sheet.has_value());
    ASSERT_EQ(sheet->values.size(), 1);
    EXPECT_EQ(sheet->values.first().n, "Hb");
    EXPECT_EQ(sheet->values.first().v, "13.5");
    EXPECT_EQ(sheet->note, "fasting");
}

TEST(MedAttachment, RequiredColumnsRaise) {
    QVariantMap row = attachmentRow();
    // Digits given as text are not accepted as a size.
    row.insert("SizeBytes", "12");
    EXPECT_THROW(MedAttachment::fromRow(row), RowError);
    row = attachmentRow();
    // An empty time is an error here, because an attachment must have one, unlike a patient's
    // birth date.
    row.insert("TakenAt", "");
    EXPECT_THROW(MedAttachment::fromRow(row), RowError);
}

TEST(MedAttachment, PdfAndIcons) {
    MedAttachment a;
    a.Mime = "application/pdf";
    EXPECT_TRUE(a.isPdf());
    // The type is compared exactly, so another spelling of the same type is not taken for a PDF.
    a.Mime = "Application/PDF";
    EXPECT_FALSE(a.isPdf());
    // Six kinds have a code of their own; an unknown or empty kind gets the common fallback,
    // 57894.
    const std::pair<const char*, int> icons[] = {{"lab", 59979},     {"xray", 58356},     {"report", 59507},
                                                 {"consent", 59206}, {"referral", 59205}, {"photo", 58386},
                                                 {"other", 57894},   {"", 57894}};
    for (const auto& [kind, code] : icons) {
        a.Kind = kind;
        EXPECT_EQ(a.icon(), code) << kind;
    }
}

}  // namespace
