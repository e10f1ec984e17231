#pragma once
// The signed-in doctor's own materials (medical items and compounds) as the essentials carry them:
// one card each, the editor for a new item, a new compound or a tapped card, and removal on the server
// followed by a reload of the essentials.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT MaterialsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit MaterialsPage(QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    // Opens the editor for the material, or for a new one of the kind.
    QCoro::Task<> edit(std::optional<MedMaterial> material, bool compound = false);
    // Asks, removes on the server, reloads the essentials and tells what went wrong.
    QCoro::Task<> remove(MedMaterial material);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* card(const MedMaterial& m);

    bool busy_ = false;
};
