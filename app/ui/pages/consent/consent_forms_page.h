#pragma once
// ConsentFormsPage: the clinic's consent forms for its administrator: each with its signers, how
// often it was signed and its state, and the editor of the selected one beside the list when the
// page is wide (on a page of its own when narrow). Offline or on an old server it is read-only.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/consent_form.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT ConsentFormsPage : public PageFrame {
    Q_OBJECT
  public:
    static constexpr int kWideFrom = 900;
    static constexpr int kListWidth = 340;

    explicit ConsentFormsPage(QWidget* parent = nullptr);

    // Why forms cannot be changed now, or none; "consent.managerOnly" hides the list.
    static std::optional<QString> blockedReason();
    const std::optional<QList<ConsentForm>>& forms() const { return forms_; }
    const std::optional<QString>& selected() const { return selected_; }
    // How often the form was signed: by the form it names, else by its title in the caption.
    int usesOf(const ConsentForm& form) const;
    QCoro::Task<> load();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* list(bool wide);
    QWidget* row(const ConsentForm& form, int position, bool wide);
    QCoro::Task<> newForm();
    QCoro::Task<> openNarrow(ConsentForm form);

    std::optional<QList<ConsentForm>> forms_;
    QHash<QString, int> byTitle_;
    QHash<QString, int> byForm_;
    std::optional<QString> selected_;
    bool wide_ = false;
};
