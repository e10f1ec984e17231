/*
 * Keeps the catalogue, the filter and the picked ids apart. The filtered lists are worked out on
 * each call, so they cannot go stale, and result() walks the whole catalogue, so picks hidden by a
 * filter are returned too.
 */
#include "ui/pages/lab/lab_pick.h"

LabPick::LabPick(QList<LabTest> tests, QSet<QString> present)
    : tests_(std::move(tests)), present_(std::move(present)) {}

QList<LabTest> LabPick::shown() const {
    const QString q = query_.trimmed().toLower();
    QList<LabTest> out;
    for (const LabTest& t : tests_) {
        if (group_ && t.grp != *group_) continue;
        if (!q.isEmpty() && !t.name.toLower().contains(q) && !t.nameEn.toLower().contains(q) &&
            !t.grp.toLower().contains(q))
            continue;
        out.append(t);
    }
    return out;
}

QList<LabTest> LabPick::selectable() const {
    QList<LabTest> out;
    for (const LabTest& t : shown())
        if (!present(t)) out.append(t);
    return out;
}

bool LabPick::allPicked() const {
    const QList<LabTest> open = selectable();
    if (open.isEmpty()) return false;
    for (const LabTest& t : open)
        if (!picked(t)) return false;
    return true;
}

void LabPick::toggle(const LabTest& test) {
    if (present(test)) return;
    // remove() tells whether the id was there, so a failed removal means it must be added.
    if (!picked_.remove(test.id)) picked_.insert(test.id);
}

void LabPick::toggleSelectable() {
    // Settled before the loop: once one test is unpicked, allPicked() would turn false.
    const bool unpick = allPicked();
    for (const LabTest& t : selectable()) {
        if (unpick)
            picked_.remove(t.id);
        else
            picked_.insert(t.id);
    }
}

QList<LabTest> LabPick::result() const {
    QList<LabTest> out;
    for (const LabTest& t : tests_)
        if (picked(t)) out.append(t);
    return out;
}
