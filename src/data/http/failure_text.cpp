#include "data/http/failure_text.h"
#include "core/json/json_read_error.h"
#include "data/http/api_exception.h"

#include <QCoreApplication>

QString failureText(std::exception_ptr failure)
{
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

bool wasCancelled(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const CallCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}
