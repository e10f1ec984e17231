#pragma once
// Sending a patient with a file to a department in a few taps: the department, then the services to
// do (a service department) or the doctor who sees him (a clinical one), and who receives the
// result. Sending saves a waiting ticket at once and closes the page with it.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_patient.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT ReferPage : public PageFrame {
    Q_OBJECT
  public:
    explicit ReferPage(MedPatient patient, QWidget* parent = nullptr);

    static constexpr int kMaxCount = 9999;

    const std::optional<MedDeptItem>& chosen() const { return dept_; }
    const QHash<long long, int>& counts() const { return counts_; }
    int resultTo() const { return resultTo_; }
    bool busy() const { return busy_; }
    // The user's name when he is a doctor who sees medical data, else empty.
    QString _me() const;
    // The clinical department's doctors; empty for a service department or none.
    QList<MedDoctorItem> _docs() const;
    QList<MedServiceItem> _services() const;
    QList<MedCharge> _charges() const;
    bool _ready() const;
    void _pickDept(const MedDeptItem& dept);
    // Starts the result receiver at the patient's usual doctor.
    QCoro::Task<> _usual();
    QCoro::Task<> _send();

  protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void redraw();
    int columns() const;
    QWidget* sectionLabel(int icon, const QString& text);
    QWidget* deptSquare(const MedDeptItem& dept);
    QWidget* deptStrip();
    QWidget* serviceGrid();
    QWidget* doctorGrid();
    QWidget* bar();
    // A member changed: the page is drawn again out of the handler that asked.
    void edit(const std::function<void()>& change);

    MedPatient patient_;
    std::optional<MedDeptItem> dept_;
    QHash<long long, int> counts_;
    bool all_ = false;
    int resultTo_ = 0;
    QString doctor_;
    bool busy_ = false;
    int builtColumns_ = 0;
    QPointer<QWidget> barHolder_;
};
