#pragma once
// The dental chart and treatment plan of a visit's template values: the tooth states under
// "teeth", the editing rows of the plan under "plan", their totals and the plan's done rows.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

// One treatment plan row being edited.
struct NUV_APP_EXPORT DentalPlanRow {
    QString tooth;
    QString cost;
    // The position in the procedure table, or the table's size for the kept code.
    int proc = 0;
    // A stored procedure code this version does not know, written back as it was while chosen.
    QString kept;
    bool done = false;

    // The row of a stored plan entry; a row of nothing for anything that is not an object.
    static DentalPlanRow of(const OJson& stored);
    // The procedure code written back.
    QString code() const;
    // The procedures' names in table order, then the kept code when there is one.
    QStringList procedures() const;
};

// A procedure of the plan marked done, as stored.
struct NUV_APP_EXPORT DentalDoneRow {
    QString tooth;
    QString code;
    double cost = 0;

    // The procedure's name (an unknown code as itself), then the tooth when there is one.
    QString text() const;
};

namespace visit_dental {

// Tooth numbers of one jaw row, left to right as drawn whatever the direction.
NUV_APP_EXPORT const QList<int>& upperRow(bool primary);
NUV_APP_EXPORT const QList<int>& lowerRow(bool primary);

// The "teeth" object of the values, made an empty object when missing or not an object.
NUV_APP_EXPORT OJson& teethNode(OJson& values);
// The tooth's state code; "sound" when it has none.
NUV_APP_EXPORT QString toothState(const OJson& values, int tooth);
// Stores the state under the tooth; "sound" removes the tooth's key.
NUV_APP_EXPORT void setToothState(OJson& values, int tooth, const QString& state);

// The editing rows of the stored "plan"; none when it is missing or not a list.
NUV_APP_EXPORT QList<DentalPlanRow> planRows(const OJson& values);
// Writes the rows as the new "plan": the tooth made plain, the cost read as money in cents, a cost
// that is no amount as 0. No rows and no stored plan leave the values without one.
NUV_APP_EXPORT void collectPlan(const QList<DentalPlanRow>& rows, OJson& values);
// The sum of the typed costs in cents of all rows, or of the done ones; a cost that is no amount
// counts 0.
NUV_APP_EXPORT double planTotal(const QList<DentalPlanRow>& rows, bool doneOnly);
// The refusal of the first cost that is typed but is no amount, naming the field and its tooth;
// none when every one reads.
NUV_APP_EXPORT std::optional<QString> misread(const QList<DentalPlanRow>& rows);
// The entries of the stored "plan" whose "d" is exactly true, in order; none when it is not a list.
NUV_APP_EXPORT QList<DentalDoneRow> doneRows(const OJson& values);

}  // namespace visit_dental
