#pragma once
// Answers the print view's requests to its virtual origin: the document from memory, fonts from the
// application's font assets, "not found" for everything else.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class PrintDocServer : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    struct Answer {
        int status = 404;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;  // the document (status 200 for "/doc")
        QString file;     // the font file (status 200 for "/fonts/…")
    };

    PrintDocServer(QString fontsDir, QObject* parent = nullptr);

    // The document served at "/doc" until the next one; UTF-8.
    void setDocument(QByteArray utf8) { document_ = std::move(utf8); }
    const QByteArray& document() const { return document_; }

    // What an address gets; a font's file is named, not opened (a missing file still fails at opening).
    Answer answer(const QUrl& url) const;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    QString fontsDir_;
    QByteArray document_;
};
