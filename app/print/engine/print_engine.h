#pragma once
// The one driver of the host's hidden print view: loads documents, measures their sheet, previews them,
// makes PDFs, opens the print dialog, prints silently and captures roll-printer rasters.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "host_context.h"
#include "print/engine/serial_queue.h"
#include "print/engine/sheet.h"
#include "print/engine/view_calls.h"

// Every operation takes its own document and runs load, measure and its work as one job of the serial
// queue, so a document loaded by another screen in between can never be the one printed. Failures are
// PrintChannelError (the host's code and message) or PrintStateError; a failed job never stops the next.
// UI thread only.
class NUV_APP_EXPORT PrintEngine {
  public:
    // `channel` is the host's print channel ("com.tarvex.clinic/print"); without one every job fails with
    // "no_webview".
    explicit PrintEngine(nuv::MethodChannel* channel);

    // Shows the document in the view once its fonts and images have settled.
    QCoro::Task<> load(QString html);
    // The document's page size: the first ".page" element's box under print media, else the first media
    // box of its PDF.
    QCoro::Task<Sheet> measure(QString html);
    // A picture of the document on a screen at most `availableWidth` CSS pixels wide (the page plus 48
    // pixels at most), at `scale` picture pixels per CSS pixel.
    QCoro::Task<PreviewShot> preview(QString html, double availableWidth, double scale);
    // The document as PDF, on the paper and margins of its own page rule.
    QCoro::Task<QByteArray> pdf(QString html);
    // Opens the system print dialog on the document (a roll document gets its page size first); completes
    // once the dialog was asked for.
    QCoro::Task<> showDialog(QString html);
    // Prints on the named printer; nothing when printed, else the failure to show ("unavailable" for a
    // missing printer, the host's text otherwise).
    QCoro::Task<std::optional<QString>> printSilent(QString html, QString printer);
    // The document as a roll-printer raster exactly `dots` wide, with `footer` printed under the last page.
    QCoro::Task<ThermalShot> captureThermal(QString html, int dots, QString footer);
    // Captures the document (queued), turns it into ESC/POS bytes and hands them to the spooler on a
    // background worker outside the queue; completes once the spooler has the job. A spooler failure
    // is a SpoolError.
    QCoro::Task<> printThermal(QString html, QString printer, int dots, int copies, bool cut, int feedLines,
                               int rasterMode, QString footer = {});

    // The sheet of the first "/MediaBox" starting at 0 0; throws PrintStateError "no MediaBox".
    static Sheet sheetFromPdf(const QByteArray& pdf);
    // The document with the engine's style put in front of its first "</head>" (unchanged without one).
    static QString prepare(const QString& html);

  private:
    // In the queue: loads the document, then completes with what `then` makes of it.
    template <class T>
    QCoro::Task<T> loadedThen(QString html, std::function<QCoro::Task<T>()> then);
    QCoro::Task<> loadNow(QString html);
    QCoro::Task<Sheet> measureNow();
    QCoro::Task<QByteArray> pdfNow();
    QCoro::Task<PreviewShot> previewNow(double availableWidth, double scale);
    QCoro::Task<ThermalShot> captureNow(int dots, QString footer);

    ViewCalls view_;
    SerialQueue queue_;
};
