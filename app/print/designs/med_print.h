#pragma once
// The server print designs of the prescription ("MEDRX"), invoice ("MEDINV") and medical report
// ("MEDREPORT"): fetching and caching them per clinic, and the values their fields bind to.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/text/js.h"
#include "print/designs/print_design.h"
#include "print/docs/print_source.h"

class MedPatient;
class MedVisit;

class NUV_APP_EXPORT MedPrint {
  public:
    MedPrint() = delete;
    static constexpr std::chrono::seconds freshFor{300};

    // The designs and labels of a kind (its key compared exactly). Asks the server at most once per
    // 300 s per clinic, never offline, for a pending registration or in the demo; a refused or failed
    // fetch falls back to the stored copy. Fails when the stored copy cannot be read or a kind's
    // "designs" is malformed. UI thread.
    static QCoro::Task<PrintKind> kind(QString name);
    // The labels with the job's scalars over them; an empty scalar never hides a label.
    static PrintValues merge(const PrintValues& labels, const PrintValues& scalars);

    static std::pair<PrintValues, PrintRows> rxValues(const MedPatient& patient, const MedVisit& visit);
    static std::pair<PrintValues, PrintRows> invoiceValues(const Js& bill, const MedPatient* patient,
                                                           const PrintValues& labels);
    static std::pair<PrintValues, PrintRows> reportValues(const MedPatient& patient, const MedVisit& visit);

    // A QR code at error correction M in its smallest version, `module` pixels per module with a
    // 4-module quiet zone, as greyscale PNG bytes; none for an empty text.
    static std::optional<QByteArray> qrPng(const QString& text, int module = 6);
    // "data:image/png;base64," and the PNG at module 6; empty for an empty text.
    static QString qrDataUrl(const QString& text);

    // The stored key of the current clinic's designs: the clinic slug and ":print-designs".
    static QString _key();
    // The server's time to answer (20 s); tests shorten it.
    static std::chrono::milliseconds fetchTimeout();
    static void setFetchTimeout(std::chrono::milliseconds timeout);
    // Forgets the last fetch, as a program start does.
    static void forgetFetch();
};
