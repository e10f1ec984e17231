#pragma once
// The editor of one of the doctor's materials: an item's form, strength and usual course, or a
// compound's components and base. A save sends the whole material to the server, reloads the
// essentials and pops with true; a refusal or a failure is told and everything stays as typed.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;

class NUV_APP_EXPORT MaterialEditPage : public PageFrame {
    Q_OBJECT
  public:
    // A material without an id is new: it gets one here, kept for every save of this editor, so a
    // save repeated after a lost reply replaces what the first one stored.
    explicit MaterialEditPage(MedMaterial material, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    const QString& id() const { return id_; }
    int rowCount() const { return int(rows_.size()); }
    // The material as typed, trimmed, as it would be saved.
    MedMaterial typed() const;
    QCoro::Task<> save();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    struct PartRow {
        Field* name;
        Field* amount;
        Field* unit;
    };
    void addRow(const MedPart& part);
    void redraw();
    void redrawLater();
    void arm();
    QWidget* partsBlock();
    QCoro::Task<> tell(QString text);

    MedMaterial material_;
    QString id_;
    QList<Field*> fields_;  // name, form, strength, dose, frequency, duration, instructions, base
    QList<PartRow> rows_;
    QPointer<Btn> save_;
    bool busy_ = false;
};
