/*
 * Rethrows a stored exception and sorts it by the handler that catches it, either for its words or
 * for a yes or no.
 */
#include "data/http/failure_text.h"
#include "core/json/json_read_error.h"
#include "data/http/api_exception.h"

#include <QCoreApplication>

QString failureText(const std::exception_ptr &failure)
{
    // Needs a non-null pointer. Handlers are tried in order, so ApiException comes first.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return describeFailure(error);
    } catch (...) {
        return QCoreApplication::translate("FailureText", "An unexpected error occurred.");
    }
}

namespace {

// Types derived from Failure match too; a null pointer holds no failure and gives false.
template <class Failure> bool isA(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool wasCancelled(const std::exception_ptr &failure)
{
    return isA<CallCancelled>(failure);
}

bool mayHaveBeenRecorded(const std::exception_ptr &failure)
{
    return isA<WriteOutcomeUnknown>(failure);
}

bool wasNotSignedIn(const std::exception_ptr &failure)
{
    return isA<NotSignedIn>(failure);
}
