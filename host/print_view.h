#pragma once
// The hidden web view the print channel drives: an off-the-record profile of its own, the document served
// from memory at the virtual origin, requests fenced to that origin, and no script of the document run:
// only the engine's own scripts, in a script world of their own.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PrintDocServer;
class PrintRequestFilter;
class QWebEngineProfile;
class QWebEngineView;
class QWebEnginePage;

// The view went away (its renderer ended) before it answered.
class PrintViewLost : public std::runtime_error {
  public:
    PrintViewLost() : std::runtime_error("the print view's renderer ended") {}
};

// The view did not take the size it was given.
class PrintViewUnfit : public std::runtime_error {
  public:
    explicit PrintViewUnfit(QSize css)
        : std::runtime_error(QStringLiteral("the print view did not take %1x%2")
                                 .arg(css.width())
                                 .arg(css.height())
                                 .toStdString()) {}
};

class PrintView : public QObject {
    Q_OBJECT
  public:
    // The page the view lays documents out on, in CSS pixels; never shown on any screen.
    static constexpr int pageWidth = 1280, pageHeight = 1800;

    explicit PrintView(QString fontsDir, QObject* parent = nullptr);
    ~PrintView() override;

    QWebEngineView* view() const { return view_.get(); }
    QWebEnginePage* page() const;
    PrintDocServer* server() const { return server_; }

    // Runs a script in the engine's own world and gives its value (a promise is not awaited).
    QCoro::Task<QVariant> run(QString script);
    // Evaluates `script` in the engine's own world, awaiting the promise it may give; the result is
    // {"v": value} or {"e": text of the exception} as JSON text.
    QCoro::Task<QString> evaluate(QString script);

    // Sets the view's size and waits until the page's viewport is `css` CSS pixels and two frames have
    // been drawn; throws PrintViewUnfit when it does not take the size.
    QCoro::Task<> fit(QSize css);
    QSize cssSize() const { return css_; }
    // A picture of what the view shows, taken once three grabs in a row agree (the compositor's last
    // frame has arrived).
    QCoro::Task<QImage> grabSettled();

  signals:
    // The renderer ended: every answer still awaited is lost.
    void lost();

  private:
    void onConsole(const QString& message);

    PrintDocServer* server_ = nullptr;
    PrintRequestFilter* filter_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<QWebEngineView> view_;
    QString token_;
    quint64 next_ = 0;
    QHash<quint64, std::function<void(bool)>> waiting_;  // true: answered, false: lost
    QSize css_{pageWidth, pageHeight};
    friend class PrintViewPage;
};
