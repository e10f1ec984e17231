/*
 * Blocks a print view request unless its address passes a fixed check.
 */
#include "print_request_filter.h"

#include "print_origin.h"

bool PrintRequestFilter::allows(const QUrl& url) {
    if (url.scheme() == QStringLiteral("data")) return true;
    // A port of -1 means the address names none.
    return print_origin::isOwn(url) && url.port() == -1 && url.userInfo().isEmpty();
}

void PrintRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allows(info.requestUrl())) info.block(true);
}
