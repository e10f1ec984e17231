/*
 * Both functions rethrow the given exception and sort it by the type that catches it; a null
 * pointer or an unrecognised type ends as Other or false.
 */
#include "sync/failure_kind.h"

#include "net/server_message.h"

FailureKind failureKindOf(std::exception_ptr error) {
    if (!error) return FailureKind::Other;
    try {
        std::rethrow_exception(error);
    } catch (const NetFault&) {
        // The client words every socket, TLS, protocol and time-out error as its network fault.
        return FailureKind::Network;
    } catch (const SessionLostException&) {
        return FailureKind::SessionLost;
    } catch (...) {
        return FailureKind::Other;
    }
}

bool outcomeUnknown(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpStatusException& status) {
        // 500 and 503 give true, 409 gives false: there the server refused the request itself.
        return status.status >= 500;
    } catch (const ServerFaultException& fault) {
        return fault.status >= 500;
    } catch (...) {
        return false;
    }
}
