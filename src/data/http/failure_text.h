#pragma once

#include <QString>
#include <exception>

// The words people see for a failure caught by a state holder: the
// ApiException's message, else the failure's own description.
QString failureText(const std::exception_ptr &failure);

// Whether the failure is a call the user called off; such a failure is
// never shown as an error.
bool wasCancelled(const std::exception_ptr &failure);

// Whether the failure is a write that ended without an answer: the server
// may have recorded it.
bool mayHaveBeenRecorded(const std::exception_ptr &failure);

// Whether the failure is an expired sign-in the user chose not to renew yet.
bool wasNotSignedIn(const std::exception_ptr &failure);
