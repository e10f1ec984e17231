#include "print_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cmath>

#include "later.h"
#include "print_doc_server.h"
#include "print_origin.h"
#include "print_request_filter.h"

// The page reports the engine's finished evaluations through the console: an event, not a poll.
class PrintViewPage : public QWebEnginePage {
  public:
    PrintViewPage(QWebEngineProfile* profile, PrintView* owner) : QWebEnginePage(profile), owner_(owner) {}

  protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        owner_->onConsole(message);
    }
    // A document cannot open windows or dialogs of its own: it runs no script, and nothing is created.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

  private:
    PrintView* owner_;
};

namespace {

QString jsString(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

}  // namespace

PrintView::PrintView(QString fontsDir, QObject* parent)
    : QObject(parent),
      token_(QStringLiteral("\x01nuv-eval:") + QUuid::createUuid().toString(QUuid::Id128) + u':') {
    // Off the record: no cache, cookies or storage of a patient's document reach the disk.
    profile_ = new QWebEngineProfile(this);
    server_ = new PrintDocServer(std::move(fontsDir), this);
    filter_ = new PrintRequestFilter(this);
    profile_->installUrlSchemeHandler(print_origin::scheme().toLatin1(), server_);
    profile_->setUrlRequestInterceptor(filter_);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    view_ = std::make_unique<QWebEngineView>();
    auto* page = new PrintViewPage(profile_, this);
    page->setParent(view_.get());
    view_->setPage(page);
    QWebEngineSettings* s = page->settings();
    // The document's own scripts never run; the engine's run in the application world, which this
    // setting leaves on.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    // Laid out and drawn like a shown window, but never put on a screen.
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->resize(css_);
    view_->show();
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        auto dropped = std::move(waiting_);
        waiting_.clear();
        for (auto& resume : dropped) resume(false);
        emit lost();
    });
}

PrintView::~PrintView() {
    // The view and its page go before the profile they were made on.
    view_.reset();
}

QWebEnginePage* PrintView::page() const {
    return view_->page();
}

QCoro::Task<QVariant> PrintView::run(QString script) {
    Later<QVariant> result;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, result.deliver());
    auto waiting = result.value();
    std::optional<QVariant> value = co_await waiting;
    if (!value) throw PrintViewLost();
    co_return *value;
}

void PrintView::onConsole(const QString& message) {
    if (!message.startsWith(token_)) return;
    bool ok = false;
    const quint64 id = message.mid(token_.size()).toULongLong(&ok);
    if (!ok) return;
    if (auto resume = waiting_.take(id)) resume(true);
}

QCoro::Task<QString> PrintView::evaluate(QString script) {
    QPointer<PrintView> self(this);
    const quint64 id = ++next_;
    const QString key = QStringLiteral("__nuvEval") + QString::number(id);
    // Indirect eval: the text is a script whose completion value is the result, as DevTools takes it.
    const QString start =
        QStringLiteral(
            "(()=>{Promise.resolve().then(()=>(0,eval)(%1))"
            ".then(v=>({v:v===undefined?null:v}),e=>({e:String(e&&e.stack||e)}))"
            ".then(r=>{let t;try{t=JSON.stringify(r)}catch(x){t=JSON.stringify({e:String(x)})}"
            "window[%2]=t;console.debug(%3)});return 0})()")
            .arg(jsString(script), jsString(key), jsString(token_ + QString::number(id)));
    Later<bool> done;
    waiting_.insert(id, [deliverDone = done.deliver()](bool answered) { deliverDone(answered); });
    auto starting = run(start);
    co_await starting;
    auto finishing = done.value();
    std::optional<bool> finished = co_await finishing;
    if (!self) throw PrintViewLost();
    const bool lost = !finished || !*finished;
    waiting_.remove(id);
    if (lost) throw PrintViewLost();
    auto taking =
        run(QStringLiteral("(()=>{const t=window[%1];delete window[%1];return t})()").arg(jsString(key)));
    const QVariant text = co_await taking;
    if (!text.isValid()) throw PrintViewLost();
    co_return text.toString();
}

QCoro::Task<> PrintView::fit(QSize css) {
    css_ = css;
    view_->resize(css);
    // Waits for the viewport and then for two frames; a view that has
    // not taken the size within ten seconds is a failure, not a picture of the wrong thing.
    const QString script =
        QStringLiteral(
            "new Promise(res=>{const t0=performance.now();const f=()=>{"
            "const ok=innerWidth===%1&&innerHeight===%2;"
            "if(ok||performance.now()-t0>10000)requestAnimationFrame(()=>requestAnimationFrame(()=>res(ok)));"
            "else requestAnimationFrame(f)};f()})")
            .arg(css.width())
            .arg(css.height());
    auto waiting = evaluate(script);
    const QString answer = co_await waiting;
    if (answer != QStringLiteral("{\"v\":true}")) throw PrintViewUnfit(css);
}

QCoro::Task<QImage> PrintView::grabSettled() {
    QPointer<PrintView> self(this);
    QImage last = view_->grab().toImage();
    int same = 0;
    for (int tries = 0; tries < 30; ++tries) {
        QTimer pausing;
        pausing.setSingleShot(true);
        pausing.start(16);
        auto ticking = qCoro(&pausing, &QTimer::timeout);
        co_await ticking;
        if (!self) throw PrintViewLost();
        QImage next = view_->grab().toImage();
        if (next == last) {
            if (++same == 2) co_return next;
        } else {
            same = 0;
            last = std::move(next);
        }
    }
    co_return last;
}
