#pragma once
// The first-run page of a device without any account: the language, the product, three choices
// (register as a doctor, register a clinic, try the demo), joining a clinic by its code, signing
// in, and the program's version.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT WelcomePage : public BuiltWidget {
    Q_OBJECT
  public:
    explicit WelcomePage(QWidget* parent = nullptr);

    // "Ver:" and the first two dot-separated parts of the version, " (", the build and ")";
    // a version without dots gives "Ver:" and the whole version.
    static QString versionLine(const QString& version, const QString& build);
    // The current language's own name: "English", "Français", else "العربية".
    static QString languageName(const QString& lang);

  protected:
    QWidget* build() override;
    void changeEvent(QEvent* event) override;

  private:
    static QCoro::Task<> chooseLanguage(QPointer<WelcomePage> page);
    static QCoro::Task<> startDemo(QPointer<WelcomePage> page);
    void openRegistration(int kind);
    void signIn();

    QString version_;
    bool demoStarting_ = false;
};
