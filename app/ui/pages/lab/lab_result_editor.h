#pragma once
// The screen on which a department writes the result of a ticket: a lab sheet (one row per test
// with value, live flag, range and the patient's previous value, and a note) or a free text, and the
// materials used. It stores nothing: it pops with a `LabDraft`, or with nothing when the user leaves or
// nothing is new (see `draftOf`).
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "app_export.h"
#include "data/records/lab_draft.h"
#include "data/records/lab_test.h"
#include "ui/pages/lab/lab_result_row.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;
class UsedPicker;

// What the ticket screen passes.
struct NUV_APP_EXPORT LabResultArgs {
    QString title;
    QString text;                   // the corrected free-text result; empty otherwise
    std::optional<LabSheet> sheet;  // the corrected result's sheet, when it has values
    QList<LabTest> tests;           // a new result's catalogue tests linked to the ticket's services
    int sex = 0;                    // 0 not given, 1 male, 2 female
    QList<LabEntry> history;        // the patient's lab history, newest first
    QString apptId;
    bool labKnown = false;  // the clinic has a lab catalogue
    bool correcting = false;
    QStringList phrases;  // the department's frequent short result lines
    bool usedOn = false;  // see `MedEssentials::usedApplies`
    QList<UsedItem> used;
    QList<UsedItem> materials;  // the department's most used materials
};

class NUV_APP_EXPORT LabResultEditor : public PageFrame {
    Q_OBJECT
  public:
    explicit LabResultEditor(LabResultArgs args, QWidget* parent = nullptr);

    static std::optional<LabDraft> draftOf(const QVariant& result);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const LabValue& rowValue(int i) const { return rows_[i].value; }
    const QList<UsedItem>& used() const { return used_; }

    QCoro::Task<> _save();
    QCoro::Task<> _pick();
    QCoro::Task<> _editRange(int row);
    void _phrase(const QString& text);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    struct Row {
        LabValue value;
        QStringList choices;
        Field* input = nullptr;
        QPointer<LabResultRow> card;
    };
    void addRow(LabValue value, QStringList choices, const QString& typed);
    void removeRow(Field* input);
    void redraw();
    void redrawLater();
    void close(const QVariant& result);
    QWidget* footer();

    LabResultArgs args_;
    LabRowContext context_;
    QList<Row> rows_;
    Field* note_ = nullptr;
    UsedPicker* picker_ = nullptr;
    QPointer<Btn> save_;
    QList<UsedItem> used_;
};
