#pragma once
// The application's entry: error hooks, the start-up sequence and the two kinds of root.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <exception>

#include "app_export.h"
#include "host_context.h"

class Nav;

// The application root: the navigator, opened on the start page.
class NUV_APP_EXPORT ClinicApp : public QWidget {
    Q_OBJECT
  public:
    explicit ClinicApp(QWidget* parent = nullptr);
    ~ClinicApp() override;
    Nav* navigator() const { return nav_; }

  private:
    void rebuild(bool repaint);
    Nav* nav_ = nullptr;
};

// The whole application when a start-up step failed.
class NUV_APP_EXPORT StartFailedApp : public QWidget {
    Q_OBJECT
  public:
    StartFailedApp(std::exception_ptr error, QWidget* parent = nullptr);
};

namespace app {
// Runs the start-up steps in their order and hands the root to the host; never throws.
NUV_APP_EXPORT QCoro::Task<> start();
// The application initialisation step of the start-up.
NUV_APP_EXPORT QCoro::Task<> appInit();
// Installs the error hooks and starts; the host calls it through the exported entry.
NUV_APP_EXPORT void run(nuv::HostContext* context);
// The current host context (null in tests that build pages without a host).
NUV_APP_EXPORT nuv::HostContext* host();
NUV_APP_EXPORT void setHost(nuv::HostContext* context);
}  // namespace app
