#include "data/storage/local_storage_repo.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {

struct KeychainResult
{
    QKeychain::Error error;
    QString errorText;
    QString text;
};

template <typename Job> QCoro::Task<KeychainResult> runJob(Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never store secrets in the clear
    std::unique_ptr<Job> owner(job);
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    KeychainResult result {job->error(), job->errorString(), {}};
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
        result.text = job->textData();
    co_return result;
}

} // namespace

LocalStorageRepo::LocalStorageRepo(QString service, QObject *parent)
    : QObject(parent)
    , service_(std::move(service))
{ }

LocalStorageRepo::~LocalStorageRepo() = default;

LocalStorageRepo &LocalStorageRepo::instance()
{
    static LocalStorageRepo *repo = new LocalStorageRepo;
    return *repo;
}

QCoro::Task<> LocalStorageRepo::init()
{
    if (open_)
        co_return;
    QPointer<LocalStorageRepo> self(this);
    QHash<QString, QString> view;
    // Both keys are asked for at once: start-up waits for the slower one only.
    std::vector<std::pair<QString, QCoro::Task<KeychainResult>>> reads;
    const QStringList keys {userDataKey, accessTokenKey};
    for (const QString &key : keys) {
        auto *job = new QKeychain::ReadPasswordJob(service_);
        job->setKey(key);
        reads.emplace_back(key, runJob(job));
    }
    for (auto &[key, reading] : reads) {
        const KeychainResult result = co_await std::move(reading);
        if (result.error == QKeychain::EntryNotFound)
            continue;
        if (result.error != QKeychain::NoError)
            throw StoreOpenError(QCoreApplication::translate(
                "LocalStorageRepo", "The credential store could not be opened: %1")
                                     .arg(result.errorText)
                                     .toStdString());
        view.insert(key, result.text);
    }
    if (!self)
        co_return;
    view_ = std::move(view);
    open_ = true;
}

std::optional<QString> LocalStorageRepo::read(const QString &key) const
{
    const auto found = view_.constFind(key);
    if (found == view_.cend())
        return std::nullopt;
    return *found;
}

void LocalStorageRepo::write(const QString &key, const QString &value)
{
    view_.insert(key, value);
    enqueue({key, value});
}

void LocalStorageRepo::remove(const QString &key)
{
    view_.remove(key);
    enqueue({key, std::nullopt});
}

QString LocalStorageRepo::tokenText() const
{
    return read(accessTokenKey).value_or(QStringLiteral("null"));
}

void LocalStorageRepo::enqueue(PendingChange change)
{
    queue_.push_back(std::move(change));
    if (!persisting_)
        persistQueued();
}

QCoro::Task<> LocalStorageRepo::persistQueued()
{
    persisting_ = true;
    QPointer<LocalStorageRepo> self(this);
    while (!queue_.empty()) {
        PendingChange change = std::move(queue_.front());
        queue_.pop_front();
        KeychainResult result;
        if (change.value) {
            auto *job = new QKeychain::WritePasswordJob(service_);
            job->setKey(change.key);
            job->setTextData(*change.value);
            result = co_await runJob(job);
        } else {
            auto *job = new QKeychain::DeletePasswordJob(service_);
            job->setKey(change.key);
            result = co_await runJob(job);
        }
        if (!self)
            co_return;
        if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
            Q_EMIT persistFailed(result.errorText, !change.value.has_value());
    }
    persisting_ = false;
    Q_EMIT persisted();
}

QCoro::Task<> LocalStorageRepo::flush()
{
    if (persisting_)
        co_await qCoro(this, &LocalStorageRepo::persisted);
}
