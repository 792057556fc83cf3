// A page of goods issues as the server sends it, read whole and in slices
// of a few elements (the first byte chooses the slice size): both readings
// give the same page, or the same error.
#include "data/http/http_response.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <optional>

namespace {

struct Outcome
{
    std::optional<PaginatedResultGoodsIssue> page;
    QString error;
};

Outcome readPage(const QByteArray &text, std::optional<JsonSlicing> slicing)
{
    HttpResponse answer;
    answer.jsonContent = true;
    answer.rawBody = text;
    const auto read = [](JsonValue root) { return PaginatedResultGoodsIssue::fromJson(root); };
    Outcome outcome;
    try {
        outcome.page = slicing
            ? std::move(answer).readJson(read, PaginatedResultGoodsIssue::issueList, *slicing)
            : answer.readJson(read);
        outcome.page->toJson().dump();
    } catch (const JsonReadError &error) {
        outcome.error = error.description();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype sliceBytes = qsizetype(data[0]) + 1;
    const QByteArray text = fuzzBytes(data + 1, size - 1).toByteArray();
    const Outcome whole = readPage(text, std::nullopt);
    const Outcome sliced = readPage(text, JsonSlicing {0, sliceBytes});
    if (whole.page != sliced.page || whole.error != sliced.error)
        std::abort();
    return 0;
}
