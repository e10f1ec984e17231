/*
 * Shows the first choices of the app: register as a doctor or clinic, try the demo, join, sign in
 * or change the language. build() creates the whole widget tree with its texts already translated,
 * so a language change is shown by calling rebuild(). Work that waits runs in static coroutines
 * holding a guarded pointer to the page, since the page can close meanwhile. Registration is
 * pushed above this page, whereas sign-in and a started demo replace the stack.
 */
#include "ui/pages/welcome_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "build_info.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/brand_mark.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "session/demo/demo.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/start_routes.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/hint_text.h"
#include "ui/quick/quick_mode.h"

namespace {

constexpr int welcomeLanguageGlyph = 59540;  // language
constexpr int welcomeDoctorGlyph = 58696;    // local hospital
constexpr int welcomeClinicGlyph = 57519;    // business
constexpr int welcomeDemoGlyph = 57400;      // play circle
constexpr int welcomeJoinGlyph = 59376;      // group add
constexpr int welcomeSignInGlyph = 59513;    // exit to app

// The round badge of a choice: accent with the on-accent icon when primary, else soft accent.
class WelcomeDisc : public KitWidget {
  public:
    WelcomeDisc(int icon, bool primary, QWidget* parent = nullptr)
        : KitWidget(parent), icon_(icon), primary_(primary) {
        setFixedSize(48, 48);
    }

  protected:
    // The colours are read at paint time, not stored, so a repaint uses the current ones.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(primary_ ? C::accent() : C::accentSoft());
        p.drawEllipse(rect());
        glyph::paint(p, rect(), icon_, 26, primary_ ? C::onAccent() : C::accent());
    }

  private:
    int icon_;
    bool primary_;
};

// Makes a tappable card with the badge, two lines of text and a chevron. The key is at once the
// translation key, the object name and the source of the accessible name, so renaming it changes
// all three.
QWidget* welcomeChoice(const QString& key, const QString& subKey, int icon, bool primary,
                       std::function<void()> onTap) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    line->addWidget(new WelcomeDisc(icon, primary), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new KitText(L::t(key), [] { return T::bold(16.5); });
    auto* sub = new KitText(L::t(subKey), [] { return T::reg(13, C::muted()); });
    texts->addWidget(title);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    line->addWidget(new GlyphBox(endChevron(), 24, [] { return C::muted(); }), 0, Qt::AlignVCenter);
    CoatCardOptions look;
    look.borderWidth = 1;
    look.radius = 18;
    look.shadow = true;
    look.semanticLabel = L::t(key);
    auto* card = new CoatCard(row, look, std::move(onTap));
    card->setObjectName(key);
    card->setAccessibleName(L::t(key));
    return card;
}

// A centred text link: an icon of 17 and the label in 14, in the accent colour.
class WelcomeLink : public KitTap {
  public:
    // As with the cards, the key is both the translation key and the object name.
    WelcomeLink(const QString& key, int icon, std::function<void()> onTap, QWidget* parent = nullptr)
        : KitTap(parent) {
        setObjectName(key);
        setAccessibleName(L::t(key));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(6);
        line->addWidget(new GlyphBox(icon, 17, [] { return C::accent(); }), 0, Qt::AlignVCenter);
        auto* label = new KitText(L::t(key), [] { return T::reg(14, C::accent()); });
        line->addWidget(label, 1);
        setOnTap(std::move(onTap));
    }

  protected:
    QPainterPath shape() const override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        return path;
    }
    // Draws the highlight alone; the icon and the label are child widgets that paint themselves.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintHighlight(p);
    }
};

}  // namespace

WelcomePage::WelcomePage(QWidget* parent) : BuiltWidget(parent) {
    setObjectName(QStringLiteral("welcome-page"));
    // Must be set before rebuild(), because build() puts it into the last line of the page.
    version_ = versionLine(QString::fromUtf8(buildinfo::version), QString::fromUtf8(buildinfo::build));
    rebuild();
}

// Shortens the version to its first two parts and adds the build: "3.4.7" with build "120" gives
// "Ver:3.4 (120)". A version without a dot, such as "3", gives "Ver:3" and leaves the build out.
QString WelcomePage::versionLine(const QString& version, const QString& build) {
    const QStringList parts = version.split(u'.');
    if (parts.size() < 2) return QStringLiteral("Ver:") + version;
    return QStringLiteral("Ver:") + parts[0] + u'.' + parts[1] + QStringLiteral(" (") + build + u')';
}

QString WelcomePage::languageName(const QString& lang) {
    if (lang == QLatin1String("en")) return QStringLiteral("English");
    if (lang == QLatin1String("fr")) return QStringLiteral("Français");
    // Arabic is also the answer for a code not listed above.
    return QStringLiteral("العربية");
}

// Runs anew on each rebuild, so nothing that must last may live in the widgets. The version text
// and the demo flag are members of the page for that reason.
QWidget* WelcomePage::build() {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 16, 20, 20);
    auto* column = new QWidget(page);
    // On a wide window the column stops growing at 480 and the rest becomes side space.
    column->setMaximumWidth(480);
    centre->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    auto* lang = new Btn(languageName(L::lang()), BtnKind::ghost);
    lang->setObjectName(QStringLiteral("wel-lang"));
    lang->setHeight(34);
    lang->setFontSize(12.5);
    lang->setIcon(welcomeLanguageGlyph);
    // The language and demo handlers start coroutines that can outlive the page, so they get this
    // guarded pointer. The other handlers start from the live page and capture it directly.
    QPointer<WelcomePage> self(this);
    lang->setOnPressed([self] { Uncaught::spawn(chooseLanguage(self)); });
    top->addWidget(lang);
    col->addLayout(top);

    CoatCardOptions markBox;
    markBox.radius = 20;
    markBox.borderWidth = 0;
    markBox.shadow = true;
    markBox.padding = QMargins(16, 16, 16, 16);
    auto* mark = new CoatCard(new BrandMark(72), markBox);
    mark->setObjectName(QStringLiteral("wel-mark"));
    col->addWidget(mark, 0, Qt::AlignHCenter);

    auto* name = new KitText(L::appName(), [] { return T::bold(26); });
    name->setObjectName(QStringLiteral("wel-name"));
    name->setLtr(true);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(name);
    auto* tagline = new HintText(
        QStringLiteral("wel.tagline"), [] { return T::reg(14, C::muted()); }, Qt::AlignHCenter);
    tagline->setObjectName(QStringLiteral("wel.tagline"));
    col->addWidget(tagline);
    col->addSpacing(6);

    // The two registration cards and the join link further down share openRegistration and differ
    // in the kind they pass: 1, 2 and 3.
    col->addWidget(welcomeChoice(QStringLiteral("wel.doctor"), QStringLiteral("wel.doctorSub"),
                                 welcomeDoctorGlyph, true, [this] { openRegistration(1); }));
    col->addWidget(welcomeChoice(QStringLiteral("wel.clinic"), QStringLiteral("wel.clinicSub"),
                                 welcomeClinicGlyph, true, [this] { openRegistration(2); }));
    col->addWidget(welcomeChoice(QStringLiteral("wel.demo"), QStringLiteral("wel.demoSub"), welcomeDemoGlyph,
                                 false, [self] { Uncaught::spawn(startDemo(self)); }));

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    // Without this the plain widget would not paint its Window colour and the line would stay
    // invisible. The colour is read once here, so it changes with the next rebuild.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, C::line());
    divider->setPalette(line);
    col->addSpacing(4);
    col->addWidget(divider);

    col->addWidget(
        new WelcomeLink(QStringLiteral("wel.join"), welcomeJoinGlyph, [this] { openRegistration(3); }), 0,
        Qt::AlignHCenter);
    col->addWidget(new WelcomeLink(QStringLiteral("wel.signIn"), welcomeSignInGlyph, [this] { signIn(); }), 0,
                   Qt::AlignHCenter);
    // Takes up the spare height, which keeps the version line at the bottom of a tall window.
    col->addStretch(1);
    auto* version = new KitText(version_, [] { return T::reg(11.5, C::muted()); });
    version->setObjectName(QStringLiteral("wel-version"));
    version->setLtr(true);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(version);

    scroll->setWidget(page);
    return scroll;
}

void WelcomePage::changeEvent(QEvent* event) {
    // The texts are read anew in the new language.
    if (event->type() == QEvent::LanguageChange) rebuild();
    BuiltWidget::changeEvent(event);
}

// The pointer is taken by value so that it lives in the coroutine's frame. It has to be tested
// again after a wait before the page is used.
QCoro::Task<> WelcomePage::chooseLanguage(QPointer<WelcomePage> page) {
    if (!page) co_return;
    QCoro::Task<std::optional<int>> asking = dialogs::actionSheet(
        page, L::t(QStringLiteral("login.langPick")),
        {QStringLiteral("العربية"), QStringLiteral("English"), QStringLiteral("Français")});
    const std::optional<int> picked = co_await asking;
    // Must keep the order of the entries in the sheet above: picking the second, index 1, gives
    // "en".
    static const QStringList codes{QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("fr")};
    // Leaving the sheet without a choice ends here, with the language unchanged.
    if (!picked || *picked < 0 || *picked >= codes.size()) co_return;
    const QString code = codes[*picked];
    if (code == L::lang()) co_return;
    QCoro::Task<> setting = L::setLang(code);
    co_await setting;
    // The page may have closed while the language was being set; the new language stays in force
    // regardless.
    if (page) page->rebuild();
}

QCoro::Task<> WelcomePage::startDemo(QPointer<WelcomePage> page) {
    // One entry at a time: a second tap while the demo opens does nothing.
    if (!page || page->demoStarting_) co_return;
    // Set before the first wait, so a second tap handled while this coroutine is suspended already
    // sees it.
    page->demoStarting_ = true;
    // C++ does not allow co_await inside a catch block. The exception is carried out in this
    // variable so that the alert can be awaited after it.
    std::exception_ptr failure;
    try {
        QCoro::Task<> entering = Demo::enter();
        co_await entering;
        // Seeding starts once entering the demo has finished. If entering throws, seeding is
        // skipped.
        QCoro::Task<> seeding = QuickMode::seed();
        co_await seeding;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared on success and on failure alike, before the alert is shown, so that a failed start
    // can be tried again.
    if (page) page->demoStarting_ = false;
    if (failure) {
        // The failure is logged even when the page is gone; the alert needs the page to be shown
        // above.
        Crash::log(failure, QStringLiteral("WelcomePage.Demo"));
        if (!page) co_return;
        QCoro::Task<> telling = dialogs::alert(page, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    start_routes::replaceStack(page, [] { return start_routes::main(); });
}

void WelcomePage::openRegistration(int kind) {
    QWidget* registration = nullptr;
    try {
        // The page is created before the coroutine starts. If that throws, the error is logged and
        // the user stays on the welcome page with nothing pushed.
        registration = start_routes::registration(kind);
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("WelcomePage.Open"));
        return;
    }
    // Pushed above this page, so that backing out of it comes back here.
    Uncaught::spawn([](QPointer<WelcomePage> page, QWidget* next) -> QCoro::Task<> {
        // The lambda captures nothing and gets its data as parameters, which are copied into the
        // coroutine's frame. Captures would belong to the temporary lambda, which is destroyed at
        // the end of the statement while the coroutine may still be waiting.
        QCoro::Task<QVariant> showing = dialogs::push(page, next);
        co_await showing;
    }(QPointer<WelcomePage>(this), registration));
}

// Exceptions are caught and logged here because Qt does not support throwing out of an event
// handler.
void WelcomePage::signIn() {
    try {
        start_routes::replaceStack(this, [] { return start_routes::login(QString(), nullptr); });
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("WelcomePage.SignIn"));
    }
}
