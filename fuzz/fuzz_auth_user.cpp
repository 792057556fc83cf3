// The stored and the received user record.
#include "data/auth/auth_user_model.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readJson(data, size, [](JsonValue root) {
        const AuthUserModel user = AuthUserModel::fromJson(root);
        // What is written back must read again.
        JsonText again(QByteArray::fromStdString(user.toJson().dump()));
        try {
            if (!(again.read([](JsonValue written) { return AuthUserModel::fromJson(written); })
                    == user))
                __builtin_trap();
        } catch (const JsonReadError &) {
            __builtin_trap();
        }
    });
    return 0;
}
