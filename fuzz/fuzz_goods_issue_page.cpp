// A page of goods issues as the server sends it.
#include "features/goods_issue/data/goods_issue_models.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readJson(data, size, [](JsonValue root) {
        const PaginatedResultGoodsIssue page = PaginatedResultGoodsIssue::fromJson(root);
        page.toJson().dump();
    });
    return 0;
}
