#pragma once
// The clinic's day at a glance: four tiles (patients, cash or waiting, owed, a critical result or
// what is left), a card per doctor with his day, the day's referrals per department and the last
// days' cash. It loads nothing: every count comes from the day it is given and the essentials.
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "ui/quick/clinic_day.h"
#include "ui/quick/clinic_today_figures.h"

class QVBoxLayout;

class NUV_APP_EXPORT ClinicTodayView : public KitWidget {
    Q_OBJECT
  public:
    using Action = std::function<void()>;
    struct Actions {
        Action onWaiting, onCash, onOwed, onCritical;
    };

    // An absent action leaves its tile or card without a tap.
    explicit ClinicTodayView(ClinicDay day, Actions actions = {}, QWidget* parent = nullptr);

    static constexpr int kWideFrom = 760;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    bool wideNow() const;
    QWidget* tiles(const clinic_today::Figures& f, bool wide);
    QWidget* doctorsCard(const clinic_today::Figures& f);
    QWidget* referralsCard(const clinic_today::Figures& f);
    QWidget* daysCard(bool wide);
    // The card's column under its head: the category icon and the title.
    static QVBoxLayout* cardColumn(QWidget* inner, int icon, int cat, const QString& title);

    ClinicDay day_;
    Actions actions_;
    QWidget* body_ = nullptr;
    int builtWide_ = -1;
};
