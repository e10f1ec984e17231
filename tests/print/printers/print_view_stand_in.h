#pragma once
// A stand-in for the host's print view behind the print channel, for the router's tests: it shows a
// document of a set page size, answers captures with a receipt picture of the asked size, and records
// the silent prints and dialogs it was asked for.
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "host_context.h"

class PrintViewStandIn : public nuv::MethodChannel {
  public:
    QCoro::Task<nuv::ChannelReply> invoke(QString method, QVariant arguments) override;

    // The loaded document's first page, in millimetres.
    double pageWidthMm = 80;
    double pageHeightMm = 120;
    // The reply to "print": a text ("ok", "unavailable", "other"), or a refusal with this code.
    QString printReply = QStringLiteral("ok");
    std::optional<QString> refuse;  // the channel method refused with code "cdp_failed"

    int prints = 0;
    int dialogs = 0;
    QVariantMap lastPrint;
    QString lastHtml;  // the document of the last "load"
    // The last picture handed out for a capture.
    QImage captured;
};
