#pragma once
// The fields of a form body: name and value texts, sent in the order they were added.
#include <QList>
#include <QString>
#include <utility>

using FormFields = QList<std::pair<QString, QString>>;
