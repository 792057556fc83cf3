// The answer to the branch search, as the branch repository reads it.
#include "data/master_data/master_data_repos.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HttpResponse answer;
    answer.statusCode = 200;
    answer.rawBody = fuzzBytes(data, size).toByteArray();
    answer.jsonContent = true;
    try {
        BranchRepo::readBranches(answer);
    } catch (const JsonReadError &) { }
    return 0;
}
