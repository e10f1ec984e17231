#pragma once
// One consent form's editor on a page of its own, as the narrow forms list opens it; it closes once
// the form is saved and the list has read its forms again.
#include "app_export.h"
#include "ui/pages/admin/admin_page.h"
#include "ui/pages/consent/consent_editor.h"

class NUV_APP_EXPORT ConsentEditPage : public AdminPage {
    Q_OBJECT
  public:
    ConsentEditPage(ConsentForm form, ConsentEditor::OnSaved onSaved, bool viewOnly,
                    QWidget* parent = nullptr);
};
