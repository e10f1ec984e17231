#pragma once
// One running instance per user session; a second start hands over to it.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` is the session-wide lock name ("NUVClinicRunning").
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another instance holds it.
    bool acquire();
    // Asks the running instance to bring its window to the front; true when it answered.
    bool signalRunning(int timeoutMs = 2000);
    // The session-wide name of the lock and of the hand-over socket for this user.
    QString sessionName() const;

  signals:
    void activationRequested();

  private:
    QString name_;
    std::unique_ptr<QLockFile> sessionLock_;
    std::unique_ptr<QLockFile> globalLock_;
    QLocalServer server_;
};
