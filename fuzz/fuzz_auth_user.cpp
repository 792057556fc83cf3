// The stored and the received user record.
#include "data/auth/auth_user_model.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readJson(data, size, [](simdjson::dom::element root) {
        const AuthUserModel user = AuthUserModel::fromJson(root);
        // What is written back must read again.
        const std::string again = user.toJson().dump();
        const auto reparsed
            = JsonDocument::parse(QByteArrayView(again.data(), qsizetype(again.size())));
        if (!reparsed || !(AuthUserModel::fromJson(reparsed->root()) == user))
            __builtin_trap();
    });
    return 0;
}
