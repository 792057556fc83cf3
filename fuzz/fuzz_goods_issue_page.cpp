// A page of goods issues as the server sends it. Read straight from its
// bytes, a page is read as the full reading reads it, or not at all.
#include "features/goods_issue/data/goods_issue_models.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::optional<PaginatedResultGoodsIssue> full;
    readJson(data, size, [&full](JsonValue root) {
        full = PaginatedResultGoodsIssue::fromJson(root);
        full->toJson().dump();
    });
    JsonText text(fuzzBytes(data, size).toByteArray());
    const auto plain = text.readPlain(PaginatedResultGoodsIssue::issueList);
    if (plain && plain != full)
        std::abort();
    return 0;
}
