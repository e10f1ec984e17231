#pragma once
// What the lab test picker shows and returns: the catalogue filtered by group and search, the
// tests already in the editor (ticked, never picked), and the picks, which outlive every filter.
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/lab_test.h"

class NUV_APP_EXPORT LabPick {
  public:
    // `present`: the keys of the tests already in the editor (a catalogue test's key is its id).
    LabPick(QList<LabTest> tests, QSet<QString> present);

    const QList<LabTest>& tests() const { return tests_; }
    const std::optional<QString>& group() const { return group_; }
    const QString& query() const { return query_; }
    void setGroup(std::optional<QString> group) { group_ = std::move(group); }
    void setQuery(QString query) { query_ = std::move(query); }

    // The tests of the group (when one is chosen) whose name, English name or group holds the
    // trimmed search in any letter case, in catalogue order.
    QList<LabTest> shown() const;
    // The shown tests not already in the editor.
    QList<LabTest> selectable() const;
    bool present(const LabTest& test) const { return present_.contains(test.id); }
    bool picked(const LabTest& test) const { return picked_.contains(test.id); }
    // There is something selectable and all of it is picked.
    bool allPicked() const;
    // Picks or unpicks one test; a test already in the editor stays as it is.
    void toggle(const LabTest& test);
    // Unpicks the selectable tests when all are picked, else picks them all.
    void toggleSelectable();
    int count() const { return picked_.size(); }
    // The picked tests in catalogue order.
    QList<LabTest> result() const;

  private:
    QList<LabTest> tests_;
    QSet<QString> present_;
    QSet<QString> picked_;
    std::optional<QString> group_;
    QString query_;
};
