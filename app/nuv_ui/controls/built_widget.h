#pragma once
// A composite part that is a description of its fields: its content is made anew by `build` at
// construction, on every rebuild (palette, font) and whenever the part asks for it.
#include <QVBoxLayout>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT BuiltWidget : public KitWidget {
    Q_OBJECT
  public:
    explicit BuiltWidget(QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Throws the old content away and builds it again.
    void rebuild();

  protected:
    // Subclasses call rebuild() at the end of their constructor (not from here: no virtual call yet).
    virtual QWidget* build() = 0;
    void restyle() override { rebuild(); }

  private:
    QVBoxLayout* box_;
    QWidget* content_ = nullptr;
};
