/*
 * Pins how a record on screen is compared with the copy now stored. RecordCopy::of takes what
 * matters from a patient or visit, and against() answers Same, Restamped when only bookkeeping
 * moved, or Newer when the content differs. Each case edits a fresh copy of the shown record
 * through a small function, so cases cannot affect one another and the table lists only the
 * differences.
 */
#include <gtest/gtest.h>

#include "data/records/record_copy.h"

#include <functional>

#include "data/records/med_patient.h"
#include "data/records/med_visit.h"

namespace {

using Against = RecordCopy::Against;

// Used for both sides of the comparison, so a difference can come only from the case's edit.
MedPatient shownPatient() {
    MedPatient p;
    p.Id = "p1";
    p.Name = "Rana Khalil";
    p.Phone = "0933000111";
    p.ServerStamp = 40;
    p.UpdatedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    p.Idents = {MedPatientIdent{"i1", "p1", "SY", 1, "01012345678"}};
    return p;
}

MedVisit shownVisit() {
    MedVisit v;
    v.Id = "v1";
    v.PatientId = "p1";
    v.Complaint = "Cough";
    v.Plan = "Rest";
    v.Version = 3;
    v.ServerStamp = 41;
    v.UpdatedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 45));
    return v;
}

struct PatientCase {
    const char* what;
    std::function<void(MedPatient&)> stored;
    Against expected;
};

struct VisitCase {
    const char* what;
    std::function<void(MedVisit&)> stored;
    Against expected;
};

TEST(RecordCopy, AStoredPatientIsNewerOnlyWhenWhatAUserSeesDiffers) {
    // Content decides before stamps do: a changed name is Newer even with the stamp untouched, and
    // a changed phone is Newer although the stamp moved too.
    const PatientCase cases[] = {
        {"the very copy", [](MedPatient&) {}, Against::Same},
        {"accepted by the server", [](MedPatient& p) { p.ServerStamp = 52; }, Against::Restamped},
        {"pulled back with the server's time",
         [](MedPatient& p) {
             p.ServerStamp = 53;
             p.UpdatedAt = p.UpdatedAt.addSecs(7);
             // The dirty mark and the update time count as bookkeeping, like the stamp.
             p.Dirty = true;
         },
         Against::Restamped},
        {"another desk's phone",
         [](MedPatient& p) {
             p.ServerStamp = 54;
             p.Phone = "0944222333";
         },
         Against::Newer},
        {"another screen's name, saved here", [](MedPatient& p) { p.Name = "Rana Khalil Saad"; },
         Against::Newer},
        {"a document added",
         [](MedPatient& p) {
             p.ServerStamp = 55;
             // The list of documents is part of the content, so one more entry makes the copy
             // Newer.
             p.Idents << MedPatientIdent{"i2", "p1", "SY", 2, "N-778"};
         },
         Against::Newer},
    };
    const RecordCopy shown = RecordCopy::of(shownPatient());
    for (const PatientCase& c : cases) {
        MedPatient stored = shownPatient();
        c.stored(stored);
        EXPECT_EQ(shown.against(RecordCopy::of(stored)), c.expected) << c.what;
    }
}

TEST(RecordCopy, AStoredVisitIsNewerOnlyWhenWhatWasRecordedOfItDiffers) {
    const VisitCase cases[] = {
        {"the very copy", [](MedVisit&) {}, Against::Same},
        {"accepted with a new version",
         [](MedVisit& v) {
             // A higher version alone does not make a visit Newer; the plan or status must differ
             // as well, as in the later cases.
             v.Version = 4;
             v.ServerStamp = 60;
         },
         Against::Restamped},
        // The bill line reads its own state back; the editor's record is the same.
        {"paid at the cash desk",
         [](MedVisit& v) {
             v.ServerStamp = 61;
             v.Paid = 150;
             v.BillIid = 9;
             v.PayCover = "co1";
         },
         Against::Restamped},
        {"another desk's plan",
         [](MedVisit& v) {
             v.Version = 4;
             v.Plan = "Rest and fluids";
         },
         Against::Newer},
        {"closed elsewhere",
         [](MedVisit& v) {
             v.Version = 4;
             // Status counts as content, so closing a visit elsewhere is Newer even when its texts
             // are unchanged.
             v.Status = 1;
         },
         Against::Newer},
    };
    const RecordCopy shown = RecordCopy::of(shownVisit());
    for (const VisitCase& c : cases) {
        MedVisit stored = shownVisit();
        c.stored(stored);
        EXPECT_EQ(shown.against(RecordCopy::of(stored)), c.expected) << c.what;
    }
}

}  // namespace
