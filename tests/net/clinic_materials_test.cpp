#include <gtest/gtest.h>

#include "clinic_stand_in_fixture.h"
#include "net/api_client.h"

namespace {

using stand_in_test::StandInTest;

class StandInMaterialsTest : public StandInTest {
  protected:
    static inline const QString other = QStringLiteral("dr.rana");

    // The caller chooses the id, which is what lets a resend be recognised as the same material.
    Js saveMaterial(const QString& id, const QString& name) {
        const OJson item = {{"Id", id.toStdString()}, {"Name", name.toStdString()}, {"Form", "Tablet"}};
        return testing_support::run(ApiClient::materialSave(QString::fromStdString(item.dump())));
    }
    // Keeps the reply's order and any repeats, so comparing the list also catches a material
    // listed twice.
    QStringList materialIds() {
        const Js essentials = testing_support::run(ApiClient::essentials());
        QStringList ids;
        for (const Js& m : essentials.list(QStringLiteral("materials"))) ids << m.s(QStringLiteral("id"));
        return ids;
    }
    void signInAs(const QString& name) {
        ASSERT_TRUE(testing_support::run(ApiClient::login(clinic, name, password, QString())).b("ok"));
    }
};

TEST_F(StandInMaterialsTest, ASavedMaterialReachesTheEssentialsOnceEvenWhenSentAgain) {
    EXPECT_EQ(materialIds(), QStringList({"m1"}));
    ASSERT_TRUE(saveMaterial("k1", "Zinc paste").b("ok"));
    // A retry after a lost reply carries the same id.
    ASSERT_TRUE(saveMaterial("k1", "Zinc paste 10%").b("ok"));
    EXPECT_EQ(materialIds(), QStringList({"m1", "k1"}));
    // One row, though the essentials list two: m1 is not among the doctor's own.
    ASSERT_EQ(stand.materials().of(user).size(), 1);
    EXPECT_EQ(stand.materials().of(user)[0]["Name"], "Zinc paste 10%");
    EXPECT_FALSE(saveMaterial("k2", "  ").b("ok")) << "a material needs a name";
    ASSERT_TRUE(testing_support::run(ApiClient::materialDelete("k1")).b("ok"));
    EXPECT_EQ(materialIds(), QStringList({"m1"}));
}

TEST_F(StandInMaterialsTest, AnotherDoctorsMaterialCanNeitherBeDeletedNorOverwritten) {
    stand.addUser(clinic, other, password, QStringLiteral("Dr. Rana"));
    signInAs(other);
    ASSERT_TRUE(saveMaterial("r1", "Rana's cream").b("ok"));
    signInAs(user);
    EXPECT_EQ(materialIds(), QStringList({"m1"})) << "each doctor sees his own";
    const Js refused = testing_support::run(ApiClient::materialDelete("r1"));
    EXPECT_FALSE(refused.b("ok"));
    EXPECT_FALSE(refused.s("message").isEmpty());
    // A save under an id that another doctor holds is refused instead of replacing his item or
    // adding a second r1.
    EXPECT_FALSE(saveMaterial("r1", "Taken over").b("ok"));
    signInAs(other);
    EXPECT_EQ(materialIds(), QStringList({"m1", "r1"}));
    EXPECT_EQ(stand.materials().of(other)[0]["Name"], "Rana's cream");
    EXPECT_TRUE(testing_support::run(ApiClient::materialDelete("r1")).b("ok"));
    EXPECT_EQ(materialIds(), QStringList({"m1"}));
}

}  // namespace
