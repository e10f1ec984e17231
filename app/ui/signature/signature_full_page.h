#pragma once
// The signing box over a whole page: edits a copy of a pad's ink and hands it back on "Done"; any
// other way out leaves the pad's ink as it was.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app_export.h"

class SignatureController;

class NUV_APP_EXPORT SignatureFullPage : public QWidget {
    Q_OBJECT
  public:
    SignatureFullPage(SignatureController* padController, QString hint, QWidget* parent = nullptr);

    // Opens the page over the context's navigator; completes when it is closed. Nothing opens when
    // the context has gone.
    static QCoro::Task<> open(QPointer<QWidget> context, QPointer<SignatureController> controller,
                              QString hint);

    SignatureController* own() const { return own_; }

  private:
    void done();

    QPointer<SignatureController> padController_;
    SignatureController* own_;
};
