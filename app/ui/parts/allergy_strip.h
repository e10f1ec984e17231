#pragma once
// The red strip with a patient's allergies; takes no space when there are none.
#include <QStringList>
#include <QTextDocument>
#include <memory>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT AllergyStrip : public KitWidget {
    Q_OBJECT
  public:
    static constexpr QRgb kFill = 0xFFC2372F;  // the same in every palette
    static constexpr int kWarningGlyph = 57346;

    explicit AllergyStrip(QStringList allergies, QWidget* parent = nullptr);

    // The texts that are not blank, as given.
    const QStringList& shown() const { return shown_; }
    // What the strip reads: "Allergies: a، b".
    QString text() const;

    bool hasHeightForWidth() const override { return !shown_.isEmpty(); }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;

  private:
    std::unique_ptr<QTextDocument> layoutFor(double textWidth) const;
    QStringList shown_;
};
