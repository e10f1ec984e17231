#pragma once
// Text already in the engine's encoding: a value made on another thread as UTF-8 is bound as text
// on the worker as it is, without a conversion or a copy there. Held in a QVariant like any other
// argument; it reads back from the table as the QString it encodes.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

struct SqlText {
    QByteArray utf8;

    bool operator==(const SqlText&) const = default;

    // The text as an argument: a QString value becomes its UTF-8 form, anything else stays as it is.
    static QVariant of(const QVariant& value) {
        if (value.typeId() != QMetaType::QString) return value;
        return QVariant::fromValue(SqlText{value.toString().toUtf8()});
    }
    static bool holds(const QVariant& value) { return value.metaType() == QMetaType::fromType<SqlText>(); }
};
