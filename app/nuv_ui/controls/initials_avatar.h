#pragma once
// A coloured circle with a person's initials; the colour comes from a seed that outlives name edits.
#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT InitialsAvatar : public KitWidget {
    Q_OBJECT
  public:
    InitialsAvatar(QString name, QString seed, double size, bool onBand = false, QWidget* parent = nullptr);

    static QString initials(const QString& name);
    // The category index for a seed: a 31-hash over nine slots (category 5 is never used).
    static int colorOf(const QString& seed);

    QString shownInitials() const { return initials(name_); }
    int slot() const { return colorOf(seed_.isEmpty() ? name_ : seed_); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString name_, seed_;
    double size_;
    bool onBand_;
};
