#pragma once
// The workstation's settings: the way of working, the clinic's working hours (administrators), the
// roll and sheet printers with the receipt options, the font, a link to the appearance, and the
// clinic's letterhead (its own form, saved on the clinic server by its own button). Everything else
// is edited on the page and stored only by Save: the printer settings, the font and the way of
// working on this device, the working hours on the clinic server. Leaving with unsaved changes asks
// first.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "app_export.h"
#include "nuv_ui/theme/app_fonts.h"
#include "ui/nav/pop_guard.h"
#include "ui/parts/page_frame.h"

class Btn;
class FoldGroup;
class KitText;
class LetterheadEditor;

class NUV_APP_EXPORT SettingsPage : public PageFrame, public PopGuard {
    Q_OBJECT
  public:
    // The installed printers; the system spooler's list unless a test gives its own.
    using PrinterLister = std::function<QStringList()>;

    explicit SettingsPage(PrinterLister lister = {}, QWidget* parent = nullptr);

    bool dirty() const { return dirty_; }
    bool busy() const { return busy_; }
    bool hoursDirty() const { return hoursDirty_; }
    const QStringList& printers() const { return printers_; }
    const QString& printersHint() const { return printersHint_; }
    QString days() const { return days_; }
    int from() const { return from_; }
    int to() const { return to_; }
    int slot() const { return slot_; }

    // The summary of working hours: working days · HH:MM–HH:MM · slot.
    static QString joinDotHours(const QString& days, int from, int to, int slot);
    // Whether the working-hours section is shown to this session.
    static bool hoursHere();
    // Whether the letterhead section is shown: a session with a server, neither the demo nor a
    // registration still under review.
    static bool letterheadHere();
    // The user's doctor profile marks a doctor, who may keep a signature.
    static bool mySignatureHere();
    // The summary of the closed letterhead section.
    static QString letterheadSummary();
    // The subtitle of the appearance link: the display name of the palette in force.
    static QString themeName();

    QCoro::Task<> buildPrinters();
    QCoro::Task<> save();
    // The test receipt on the saved roll printer; refused without one or with unsaved changes.
    QCoro::Task<> testPrint();
    QCoro::Task<bool> saveHours();
    QCoro::Task<bool> allowPop() override;

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void setDirty();
    void redraw();
    void updateBar();
    QWidget* column();
    QString curName() const;
    QString curKind() const;
    QString joinPaper() const;
    // Section bodies (settings_sections.cpp).
    QWidget* wayBody();
    QWidget* hoursBody();
    QWidget* currentBody();
    QWidget* printersBody();
    QWidget* printerRow(const QString& title, const QString& subtitle, const QString& id);
    QWidget* sheetBody();
    QWidget* optionsBody();
    QWidget* stepper(const QString& key, int value, int low, int high, std::function<void(int)> set);
    QWidget* fontBody();
    QWidget* letterheadBody();
    // Link cards (settings_links.cpp): a category icon tile, the title, the muted subtitle (two lines
    // at most) and a chevron toward the end of the reading direction; the whole card, keyed `key`,
    // runs `onTap`.
    QWidget* link(int icon, int colourIndex, const QString& title, const QString& subtitle,
                  std::function<void()> onTap, const QString& key);
    QWidget* themeLink();
    QWidget* consentFormsLink();
    QWidget* mySignatureLink();
    // Changes state from a control's handler: the page is drawn again after the handler returns.
    void edit(std::function<void()> change, bool hours = false);

    PrinterLister lister_;
    QPointer<FoldGroup> fold_;
    QString rollPrinter_, rollName_, sheetPrinter_, footer_;
    int widthDots_ = 384, copies_ = 1, feedLines_ = 4, rasterMode_ = 0;
    bool cutPaper_ = true, printDirect_ = false;
    FontChoice font_;
    bool quick_ = false;
    QString days_;
    int from_ = 540, to_ = 1020, slot_ = 20;
    bool hoursGiven_ = false;
    bool hoursDirty_ = false;
    bool dirty_ = false;
    bool busy_ = false;
    QStringList printers_;
    QString printersHint_;
    bool closed_ = false;
    // The letterhead form outlives the page's redraws while its section stays open, so its edits do.
    QPointer<LetterheadEditor> letterhead_;
    // Follows a palette chosen while the page lies under the theme page, without drawing it again.
    QPointer<KitText> themeSubtitle_;
    KitText* dirtyText_ = nullptr;
    Btn* save_ = nullptr;
};
