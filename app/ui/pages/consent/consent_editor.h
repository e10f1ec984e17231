#pragma once
// The editor of one consent form: its titles and texts in Arabic and English with the fields they
// may hold, who signs and how the form is used, saved, stopped, resumed or deleted; beside the list
// it shows a preview on the letterhead.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/consent_form.h"

class Field;
class QVBoxLayout;

class NUV_APP_EXPORT ConsentEditor : public QWidget {
    Q_OBJECT
  public:
    using OnSaved = std::function<QCoro::Task<>()>;
    ConsentEditor(ConsentForm form, OnSaved onSaved, bool viewOnly, bool embedded, QWidget* parent = nullptr);

    // The working copy with the fields' trimmed texts.
    ConsentForm current();
    int language() const { return language_; }
    bool busy() const { return busy_; }
    // Puts the field's token into the text of the editing language, over the selection or at the end.
    void insert(const QString& field);

  private:
    void build();
    void refresh();
    QWidget* controls();
    QCoro::Task<> save(std::optional<bool> active, bool remove);
    QCoro::Task<> askDelete();
    Field* editing() const;

    ConsentForm f_;
    OnSaved onSaved_;
    bool viewOnly_;
    bool embedded_;
    Field* title_;
    Field* titleEn_;
    Field* text_;
    Field* textEn_;
    int language_ = 0;
    bool busy_ = false;
    QVBoxLayout* box_;
    QWidget* shown_ = nullptr;
};
