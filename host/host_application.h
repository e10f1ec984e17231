#pragma once
// The program's application object: no exception crosses the event loop.
#include <QApplication>
#include <exception>
#include <functional>

class HostApplication : public QApplication {
  public:
    HostApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    void setErrorSink(std::function<void(std::exception_ptr)> sink) { sink_ = std::move(sink); }

  private:
    std::function<void(std::exception_ptr)> sink_;
};
