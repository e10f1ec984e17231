/*
 * Gives store tests a database folder of their own and helpers that block on the store's
 * asynchronous calls. Tests fill tables with insertRow and compare rows through ids.
 */
#pragma once
// LocalStore tests: a data folder of their own, no owner, no demo, nothing open afterwards.
#include "data/db/clinic_db.h"
#include "data/db_fixture.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "support/async.h"

class StoreTest : public DbFolderTest {
  protected:
    // The store is closed and its demo and owner settings reset before the base class ends its own
    // set-up.
    void TearDown() override {
        testing_support::run(LocalStore::close());
        testing_support::run(LocalStore::useDemo(false));
        testing_support::run(LocalStore::useOwner(""));
        DbFolderTest::TearDown();
    }
    static QString dbKey() { return testing_support::run(Secrets::getOrCreateKey("db-key")); }

  public:
    // Inserts a row with the given values and neutral values for every other required column.
    static void insertRow(ClinicDb& db, const QString& table, const QVariantMap& values) {
        const auto info = testing_support::run(
            db.rows("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", {table}));
        QStringList cols;
        QStringList marks;
        QVariantList args;
        for (const DbRow& c : info) {
            const QString name = c.value("name").toString();
            QVariant v = values.value(name);
            // Asks whether the name is present, not whether its value is valid, so a null given on
            // purpose is still bound.
            if (!values.contains(name)) {
                // Nullable columns and those with a default stay out of the statement, and SQLite
                // fills them itself.
                if (c.value("notnull").toInt() == 0 || !c.value("dflt_value").isNull()) continue;
                v = c.value("type").toString() == "TEXT" ? QVariant(QString("")) : QVariant(0);
            }
            cols << name;
            marks << "?";
            args << v;
        }
        testing_support::run(db.exec(
            "INSERT INTO " + table + " (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")", args));
    }

  protected:
    static QStringList ids(ClinicDb& db, const QString& sql) {
        QStringList out;
        for (const DbRow& r : testing_support::run(db.rows(sql))) out << r.first().toString();
        // Sorted, so comparisons do not depend on row order.
        out.sort();
        return out;
    }
};
