#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

// What the platform's credential store answered.
struct SecretStoreResult
{
    enum class Status { ok, notFound, failed };
    Status status = Status::ok;
    QString text; // the secret read
    QString error; // the store's own words when it failed
};

// The operating system's credential store, which keeps secrets protected at
// rest: the Secret Service on Linux and the Keychain on macOS (through
// QtKeychain), Credential Manager on Windows. One backend per platform,
// side by side in secret_store_<backend>.cpp; callers see only this.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<SecretStoreResult> read(QString key) = 0;
    virtual QCoro::Task<SecretStoreResult> write(QString key, QString text) = 0;
    virtual QCoro::Task<SecretStoreResult> remove(QString key) = 0;

    // The platform's store, keeping its entries under `service`.
    static std::unique_ptr<SecretStore> forPlatform(const QString &service);
    // Where the platform's store keeps the entries of `service`, for people.
    static QString placeDescription(const QString &service);
};
