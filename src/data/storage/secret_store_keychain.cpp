/*
 * Runs each read, write or removal as a QtKeychain job and turns its outcome into a
 * SecretStoreResult. The three operations build a job of their own type and hand it to run(),
 * which starts it, waits for its finished signal and sorts its error into ok, notFound or failed.
 * The service name is the only state they share.
 */
#include "data/storage/secret_store.h"

#include <QCoroSignal>
#include <QSysInfo>
#include <qt6keychain/keychain.h>

namespace {

// QtKeychain's asynchronous jobs: the store is never read on the UI
// thread's time, and never falls back to storing secrets in the clear.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service)
        : service_(std::move(service))
    { }

    QCoro::Task<SecretStoreResult> read(QString key) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service_);
        job->setKey(key);
        return run(job);
    }
    QCoro::Task<SecretStoreResult> write(QString key, QString text) override
    {
        auto *job = new QKeychain::WritePasswordJob(service_);
        job->setKey(key);
        job->setTextData(text);
        return run(job);
    }
    QCoro::Task<SecretStoreResult> remove(QString key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(service_);
        job->setKey(key);
        return run(job);
    }

private:
    template <typename Job> static QCoro::Task<SecretStoreResult> run(Job *job)
    {
        // The job would otherwise delete itself after finishing, while `owner` also deletes it and
        // its error and text are still to be read.
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        std::unique_ptr<Job> owner(job);
        // The wait is set up before start() so that an early finish is not missed. The cast is
        // there because the signal belongs to the base class.
        auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
        job->start();
        co_await std::move(finished);
        SecretStoreResult result;
        if (job->error() == QKeychain::EntryNotFound)
            result.status = SecretStoreResult::Status::notFound;
        else if (job->error() != QKeychain::NoError)
            result = {SecretStoreResult::Status::failed, {}, job->errorString()};
        // Decided at compile time, since the write and delete jobs have no textData() to call.
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            if (result.status == SecretStoreResult::Status::ok)
                result.text = job->textData();
        co_return result;
    }

    QString service_;
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::forPlatform(const QString &service)
{
    return std::make_unique<KeychainSecretStore>(service);
}

QString SecretStore::placeDescription(const QString &service)
{
    if (QSysInfo::kernelType() == QLatin1String("darwin"))
        return QStringLiteral("the macOS Keychain, service \"%1\"").arg(service);
    return QStringLiteral("the Secret Service (GNOME Keyring or KWallet), service \"%1\", "
                          "entries userData and access_token")
        .arg(service);
}
