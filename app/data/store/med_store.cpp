#include "data/store/med_store.h"

#include <QUuid>

#include "data/local/app_session.h"

QString MedStore::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool MedStore::insuranceOn() {
    const MedEssentials& med = AppSession::med();
    return med.insOn && (med.serverBuild >= 15 || AppSession::demo());
}

QHash<QString, MedStore::OwnStamps>& MedStore::_ownPatientStamps() {
    static QHash<QString, OwnStamps> map;
    return map;
}

QHash<QString, MedStore::OwnSteps>& MedStore::_ownVisitSteps() {
    static QHash<QString, OwnSteps> map;
    return map;
}
