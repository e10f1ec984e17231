#pragma once
// Store tests: a signed-in user "omar" of the clinic "clinic-a" with the owner's database open, plain
// essentials (insurance off, no bill rule) and empty own-change maps. Tests change the essentials
// through `med()` and call `applyMed()`.
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"
#include "data/store_fixture.h"

class MedStoreTest : public StoreTest {
  protected:
    static constexpr const char* slug = "clinic-a";
    static constexpr const char* scope = "clinic-a:omar";

    void SetUp() override {
        StoreTest::SetUp();
        AppSession::setSnapshot(Js(OJson::parse(
            R"({"ok": true, "user": {"name": "Omar Haddad", "userName": "omar", "isAdmin": true}})")));
        AppSession::setScope(scope);
        AppSession::setMed(med_);
        med_store::clearMemory();
        testing_support::run(LocalStore::useOwner(scope));
        db = testing_support::run(LocalStore::db());
    }
    void TearDown() override {
        db.reset();
        AppSession::clear();
        AppSession::setScope("");
        StoreTest::TearDown();
    }

    MedEssentials& med() { return med_; }
    void applyMed() { AppSession::setMed(med_); }

    // Rows of a query, and the value of a one-column query's first row (rows are maps by column name).
    QList<DbRow> rows(const QString& sql, const QVariantList& args = {}) {
        return testing_support::run(db->rows(sql, args));
    }
    QVariant value(const QString& sql, const QVariantList& args = {}) {
        const QList<DbRow> r = rows(sql, args);
        return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
    }
    QList<PendingOp> outbox() { return testing_support::run(LocalStore::pending(scope)); }

    std::shared_ptr<ClinicDb> db;

  private:
    MedEssentials med_;
};
