#pragma once
// The common frame of the shared dialogs: at most 420 wide, a bold title, content, and plain text
// buttons at the end of the reading direction, on the palette's card colour.
#include <QDialog>
#include <QPointer>

#include "app_export.h"

class Btn;
class Field;
class QHBoxLayout;
class QVBoxLayout;

class NUV_APP_EXPORT KitDialog : public QDialog {
    Q_OBJECT
  public:
    // Opened from a field (a message about what was typed there), the dialog leaves the field in
    // view: it sits below the field, or above it, when centred it would cover it.
    KitDialog(QWidget* context, const QString& key, const QString& title);
    void setContent(QWidget* content);
    // Adds a text button that closes the dialog with `code`.
    Btn* addButton(const QString& key, const QString& caption, int code);

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

  private:
    void keepClearOfField();
    QPointer<Field> field_;
    QVBoxLayout* box_;
    QHBoxLayout* buttons_;
};
