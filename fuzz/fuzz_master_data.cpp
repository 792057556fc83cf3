// Every master-data record: bills of materials and their rows, products,
// units and branches.
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_model.h"
#include "fuzz_input.h"

namespace {

// A text is read once, in one pass: each record reads its own.
template <typename Model> void tryRead(const uint8_t *data, size_t size)
{
    readJson(data, size, [](JsonValue root) { Model::fromJson(root); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tryRead<BoMModel>(data, size);
    tryRead<BoMRowModel>(data, size);
    tryRead<ProductModel>(data, size);
    tryRead<UoMModel>(data, size);
    tryRead<BranchModel>(data, size);
    return 0;
}
