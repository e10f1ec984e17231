#pragma once
// One consent form's editor on a page of its own, as the narrow forms list opens it; it closes once
// the form is saved and the list has read its forms again.
#include "app_export.h"
#include "ui/pages/consent/consent_editor.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT ConsentEditPage : public PageFrame {
    Q_OBJECT
  public:
    ConsentEditPage(ConsentForm form, ConsentEditor::OnSaved onSaved, bool viewOnly,
                    QWidget* parent = nullptr);
};
