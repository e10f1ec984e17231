/*
 * Makes record ids, tells whether insurance applies, and holds the process-wide maps of own
 * changes, which are emptied together with the last fingerprint.
 */
#include "data/store/med_store.h"
#include "data/store/med_store_internal.h"

#include <QUuid>

#include "data/local/app_session.h"

QString MedStore::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool MedStore::insuranceOn() {
    return AppSession::med().insuranceApplies(AppSession::demo());
}

// Returned by reference, so callers change the one shared map.
QHash<QString, med_store::OwnStamps>& med_store::_ownPatientStamps() {
    static QHash<QString, OwnStamps> map;
    return map;
}

QHash<QString, med_store::OwnSteps>& med_store::_ownVisitSteps() {
    static QHash<QString, OwnSteps> map;
    return map;
}

void med_store::clearMemory() {
    _ownPatientStamps().clear();
    _ownVisitSteps().clear();
    _lastFingerprint().reset();
}
