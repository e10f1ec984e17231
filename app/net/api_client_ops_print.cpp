// Server operations of printing that need more than the shared operations offer.
#include "net/api_client.h"

QCoro::Task<Js> ApiClient::printDesigns(Timeout timeout) {
    return postForm(QStringLiteral("Med/PrintDesigns"), {}, timeout);
}
