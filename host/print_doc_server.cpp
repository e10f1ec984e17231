#include "print_doc_server.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>

#include "font_file_path.h"
#include "print_origin.h"

PrintDocServer::PrintDocServer(QString fontsDir, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), fontsDir_(std::move(fontsDir)) {}

PrintDocServer::Answer PrintDocServer::answer(const QUrl& url) const {
    Answer out;
    if (!print_origin::isOwn(url)) return out;
    // The encoded path: "%20" and friends must reach the name rule as they came.
    const QString path = url.path(QUrl::FullyEncoded);
    if (path == QStringLiteral("/doc") && !url.hasQuery() && !url.hasFragment()) {
        out.status = 200;
        out.body = document_;
        return out;
    }
    static const QString fontPrefix = QStringLiteral("/fonts/");
    if (path.startsWith(fontPrefix)) {
        // The query was split off by the URL parser; the name rule drops it anyway.
        const QString file = fontFilePath(path.mid(fontPrefix.size()), fontsDir_);
        if (!file.isEmpty()) {
            out.status = 200;
            out.contentType = "font/ttf";
            out.file = file;
        }
    }
    return out;
}

void PrintDocServer::requestStarted(QWebEngineUrlRequestJob* job) {
    const Answer a = answer(job->requestUrl());
    if (a.status == 200 && a.file.isEmpty()) {
        auto* body = new QBuffer(job);
        body->setData(a.body);
        job->reply(a.contentType, body);
        return;
    }
    if (a.status == 200) {
        auto* file = new QFile(a.file, job);
        if (file->open(QIODevice::ReadOnly)) {
            job->reply(a.contentType, file);
            return;
        }
    }
    // The engine's handlers cannot set a status line; "not found" is what the view sees as 404.
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}
