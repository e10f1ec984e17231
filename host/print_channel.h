#pragma once
// The native side of the print channel: loads documents into the hidden print view, serves the DevTools
// calls of the print engine, prints silently on a named printer and opens the print dialog.
#include <QObject>
#include <QPointer>
#include <QPrintDialog>
#include <QTimer>
#include <memory>

#include "host_context.h"

class PrintView;
class PrintDevTools;

class QPrinter;
class QWidget;

class PrintChannel : public QObject, public nuv::MethodChannel {
    Q_OBJECT
  public:
    // `window` owns the print dialog; fonts are served from `fontsDir` (the program's by default).
    explicit PrintChannel(QWidget* window, QString fontsDir = {});
    ~PrintChannel() override;

    // Arguments that are not a map count as an empty one; a missing or mistyped argument reads as false,
    // 0.0 or "". The view is made at the first call; answers come on the UI thread. A renderer that ends
    // fails the job it was doing; the next call gets a new view.
    QCoro::Task<nuv::ChannelReply> invoke(QString method, QVariant arguments) override;

    // The hidden view once made (tests look into it), else null.
    PrintView* view() const { return view_.get(); }
    // The print dialog while it is open, else null, and the view holding its copy of the document.
    QPrintDialog* dialog() const { return dialog_; }
    PrintView* dialogView() const { return dialogView_.get(); }

  private:
    QString ensureReady();
    QCoro::Task<nuv::ChannelReply> load(QString html);
    QCoro::Task<nuv::ChannelReply> cdp(QString method, QString params);
    QCoro::Task<nuv::ChannelReply> print(QString printer, double widthIn, double heightIn, bool landscape);
    QCoro::Task<nuv::ChannelReply> openDialog();
    void printDialogCopy();
    // Writes the copy's PDF to the file the dialog chose; a failure is only logged, the dialog having
    // been answered long before.
    static QCoro::Task<> saveDialogPdf(std::unique_ptr<PrintView> copy, QString path);
    void placeDialogTick();
    void closeDialog();

    QWidget* window_;
    QString fontsDir_;
    std::unique_ptr<PrintView> view_;
    std::unique_ptr<PrintDevTools> devTools_;
    bool viewLost_ = false;  // its renderer ended
    bool loadPending_ = false;
    // The dialog prints a copy of the document as it was when asked for, in a view of its own, so a
    // later load cannot put another patient's document under it.
    std::unique_ptr<PrintView> dialogView_;
    std::unique_ptr<QPrinter> dialogPrinter_;
    QPointer<QPrintDialog> dialog_;
    bool dialogReady_ = false;     // the copy has loaded
    bool dialogAccepted_ = false;  // the user chose to print
    QTimer placeTimer_;
    int placeTicks_ = 0;
};
