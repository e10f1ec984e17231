#pragma once
// The rows one pull received, by family; rows count when they arrive, also when the store then
// keeps its own dirty copy.
#include <QMetaType>

struct PullCounts {
    long long patients = 0;
    long long visits = 0;
    long long attachments = 0;
    long long appointments = 0;
    long long results = 0;

    long long total() const { return patients + visits + attachments + appointments + results; }
    bool operator==(const PullCounts&) const = default;
};
Q_DECLARE_METATYPE(PullCounts)
