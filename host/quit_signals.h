#pragma once
// Turns the signals a Linux session ends a program with (SIGTERM, SIGINT, SIGHUP) into a Qt signal on
// the UI thread, so the program ends by its own quit path rather than mid-write.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

class QuitSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; one instance per process. Throws std::runtime_error when the pipe or a
    // handler cannot be set up.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

  signals:
    // On the UI thread, once per signal received; `number` is the signal's number.
    void requested(int number);

  private:
    void drain();
    std::unique_ptr<QSocketNotifier> notifier_;
};
