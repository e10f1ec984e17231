#pragma once
// When the clinic works: weekdays, opening and closing minute and the slot length; the slots of a
// day, and the estimate of the hours from the clinic's own appointments.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

class SqliteConn;

struct NUV_APP_EXPORT WorkSample {
    QDateTime start;
    int status = 0;
    QString doctorUser;
};

struct NUV_APP_EXPORT WorkHours {
    QString days;  // 7 characters "0"/"1", Sunday first
    int from = 540;
    int to = 1020;
    int slot = 20;
    bool explicit_ = false;  // read from the clinic's settings rather than estimated

    // None for anything but a map and for hours that fail `valid`; raises JsTypeError when
    // "from", "to" or "slot" holds something other than a number.
    static std::optional<WorkHours> fromJson(const OJson& value);
    OJson toJson() const;

    static bool valid(const QString& days, int from, int to, int slot);
    bool isValid() const { return valid(days, from, to, slot); }
    bool works(const QDate& date) const;
    static QString defaultDays(const QString& country);
    QList<QDateTime> slotsOf(const QDate& date) const;
    // -1 outside the opening hours; the weekday is not consulted.
    int slotIndex(const QDateTime& time) const;

    static WorkHours estimateFrom(const QList<WorkSample>& samples, const QString& country);
    // The given hours when there are any, else the estimate from the clinic's appointments of the
    // last 60 days, made again once it is 30 minutes old. `scope` is the clinic slug.
    static QCoro::Task<WorkHours> forClinic(std::optional<WorkHours> given, QString scope, QString country);
    // The given hours, else an estimate under 30 minutes old for the same clinic, country and owner;
    // never reads the database.
    static std::optional<WorkHours> forClinicNow(const std::optional<WorkHours>& given, const QString& scope,
                                                 const QString& country);
    // The first day of the appointments an estimate is made from (60 days before today). UI thread.
    static QDateTime estimateSince();
    // The estimate from the clinic's appointments that start at `since` or later, read on the
    // connection: any thread that holds it (a job of the database's worker).
    static WorkHours estimateOn(SqliteConn& c, const QString& scope, const QString& country,
                                const QDateTime& since);
    // Keeps an estimate just made for the clinic, as forClinic does, for forClinicNow and later calls
    // within the 30 minutes. UI thread.
    static void keepEstimate(const QString& scope, const QString& country, const WorkHours& made);

    // "HH:MM" of a minute of the day.
    static QString clock(int minutes);
};
