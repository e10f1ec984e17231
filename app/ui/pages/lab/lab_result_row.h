#pragma once
// One test row of the lab result editor: the test's names and a remove button, the value input with
// its unit and the live flag, the choices of a text test, how a value with thousands commas will be
// read, the range line (a number test's opens the range dialog) and the patient's previous value.
// Typing redraws only this card.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "app_export.h"
#include "data/records/lab_sheet.h"
#include "nuv_ui/controls/kit_widget.h"

class Field;
class KitText;
class QHBoxLayout;
class QVBoxLayout;

struct NUV_APP_EXPORT LabRowContext {
    QList<LabEntry> history;
    QDateTime openedAt;
    QString apptId;
};

class NUV_APP_EXPORT LabResultRow : public KitWidget {
    Q_OBJECT
  public:
    // `input` stays the caller's; the card shows it and follows what is typed in it.
    LabResultRow(int position, LabValue value, QStringList choices, Field* input,
                 const LabRowContext* context, std::function<void()> onRemove, std::function<void()> onRange,
                 QWidget* parent = nullptr);

    // The flag shown now.
    QString flag() const { return flag_; }
    // Follows the input: flag, chosen chip, comma reading and trend.
    void refresh();

  private:
    QWidget* chips();

    int position_;
    LabValue value_;
    QStringList choices_;
    Field* input_;
    const LabRowContext* context_;
    QString flag_;
    QHBoxLayout* valueLine_ = nullptr;
    QVBoxLayout* col_ = nullptr;
    QPointer<QWidget> pill_, chips_;
    KitText* readAs_ = nullptr;
    KitText* previous_ = nullptr;
};
