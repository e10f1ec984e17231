#pragma once
// The history panel beside a visit being written: the patient's newest lab values, one line per
// test, and the earlier visits with their complaint, diagnoses and prescription. It only reads.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_visit.h"

class QVBoxLayout;

class NUV_APP_EXPORT PatientHistory : public QWidget {
    Q_OBJECT
  public:
    using OnOpen = std::function<void(const QString& visitId)>;

    static constexpr int maxVisits = 30;
    static constexpr int maxTests = 12;

    // Starts the one read at once; the visit `currentVisitId` is never listed, and a tap on an
    // earlier visit calls `onOpen` with its id. UI thread.
    PatientHistory(QString patientId, QString currentVisitId, OnOpen onOpen, QWidget* parent = nullptr);

    // True until the read has finished or failed.
    bool loading() const { return !visits_ && !error_; }

    // The visits listed from a read: in their order, without the current one and the cancelled.
    static QList<MedVisit> _listed(const QList<MedVisit>& read, const QString& currentVisitId);
    // "℞ " and each line's drug and strength, joined by "، "; empty without lines.
    static QString _rxText(const MedVisit& visit);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QCoro::Task<> load();
    void redraw();
    QWidget* body();
    QWidget* testLine(const LabSeries& series);
    QWidget* visitBox(const MedVisit& visit);

    QString patientId_, currentVisitId_;
    OnOpen onOpen_;
    std::optional<QList<MedVisit>> visits_;
    QList<LabSeries> series_;
    std::optional<QString> error_;
    QVBoxLayout* box_;
    QWidget* shown_ = nullptr;
};
