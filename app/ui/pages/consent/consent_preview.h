#pragma once
// A consent form as it will print: a white A4 sheet with the clinic's head, the title, the text filled
// with sample values and the signature lines, in the form's language and direction.
#include <QWidget>

#include "app_export.h"
#include "data/records/consent_fill.h"
#include "data/records/consent_form.h"

class KitText;
class QLabel;
class QVBoxLayout;

class NUV_APP_EXPORT ConsentPreview : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kSheetRatio = 0.7070707070707071;

    explicit ConsentPreview(QWidget* parent = nullptr);
    void showForm(const ConsentForm& form, int language);

    // The sample values the preview fills the text with.
    static ConsentFill::Values sampleValues(int language);
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QLabel* clinic_;
    QLabel* title_;
    QLabel* text_;
    QLabel* lines_;
};
