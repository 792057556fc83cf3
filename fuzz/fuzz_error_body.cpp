// The message people see for a failed call: status and body from the input.
// Byte 0 picks JSON or text, bytes 1-2 the status code, the rest is the body.
#include "data/http/custom_throw_error.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    HttpResponse response;
    response.statusCode = 400 + (data[1] << 8 | data[2]) % 200;
    response.reasonPhrase = QStringLiteral("Reason");
    response.rawBody = fuzzBytes(data + 3, size - 3).toByteArray();
    response.jsonContent = data[0] & 1;
    const QString message = CustomThrowError::messageFor(
        {HttpClientError::Kind::BadStatus, QString(), std::move(response)});
    if (message.isEmpty() && !(data[0] & 1))
        __builtin_trap(); // a text body always gets the status line
    return 0;
}
