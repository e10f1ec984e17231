#pragma once
// How the sync service sorts a failure of a request or of the store work around it.
#include <exception>

enum class FailureKind {
    Network,      // the server was not reached or the exchange broke off: the work is safe to repeat
    SessionLost,  // the client could not restore the session
    Other,        // a refusal in any other form, a bad payload, a store failure
};

FailureKind failureKindOf(std::exception_ptr error);

// Whether the server answered with a fault of its own (a 5xx status, a gateway's page): the work may
// have been done before the fault, so its outcome is unknown, as when the reply is lost.
bool outcomeUnknown(std::exception_ptr error);
