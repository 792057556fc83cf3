// Every master-data record: bills of materials and their rows, products,
// units and branches.
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_model.h"
#include "fuzz_input.h"

namespace {

template <typename Model> void tryRead(simdjson::dom::element root)
{
    try {
        Model::fromJson(root);
    } catch (const JsonReadError &) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readJson(data, size, [](simdjson::dom::element root) {
        tryRead<BoMModel>(root);
        tryRead<BoMRowModel>(root);
        tryRead<ProductModel>(root);
        tryRead<UoMModel>(root);
        tryRead<BranchModel>(root);
    });
    return 0;
}
