/*
 * Keeps stored texts in memory in front of the platform's secret store, so reads and writes answer
 * at once while saving runs behind. init loads the start-up keys and fetch brings in others on
 * demand. write and remove change the view first, then queue the change for persistQueued, which
 * drains the queue in order. init, fetch and persistQueued hold a QPointer and stop after a wait
 * if the object is gone.
 */
#include "data/storage/local_storage_repo.h"

#include "data/storage/secret_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>

// The store is made from the member, as the parameter has been moved from; service_ must therefore
// be declared before secrets_.
LocalStorageRepo::LocalStorageRepo(QString service, QObject *parent)
    : QObject(parent)
    , service_(std::move(service))
    , secrets_(SecretStore::forPlatform(service_))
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
    std::vector<std::pair<QString, QCoro::Task<SecretStoreResult>>> reads;
    const QStringList keys {userDataKey, accessTokenKey};
    for (const QString &key : keys)
        reads.emplace_back(key, secrets_->read(key));
    for (auto &[key, reading] : reads) {
        const SecretStoreResult result = co_await std::move(reading);
        if (result.status == SecretStoreResult::Status::notFound)
            continue;
        if (result.status != SecretStoreResult::Status::ok)
            throw StoreOpenError(QCoreApplication::translate(
                "LocalStorageRepo", "The credential store could not be opened: %1")
                                     .arg(result.error)
                                     .toStdString());
        view.insert(key, result.text);
    }
    if (!self)
        co_return;
    // Set only once both reads are done, so a throw above leaves open_ false and init can be
    // called again.
    view_ = std::move(view);
    open_ = true;
}

QCoro::Task<std::optional<QString>> LocalStorageRepo::fetch(QString key)
{
    if (view_.contains(key) || fetched_.contains(key))
        co_return read(key);
    QPointer<LocalStorageRepo> self(this);
    auto reading = secrets_->read(key);
    const SecretStoreResult result = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    // A write or removal made meanwhile is newer than what was read.
    if (!fetched_.contains(key)) {
        // A key the store doesn't have is marked too, so asking again is answered from the view.
        fetched_.insert(key);
        if (result.status == SecretStoreResult::Status::ok)
            view_.insert(key, result.text);
    }
    co_return read(key);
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
    fetched_.insert(key);
    view_.insert(key, value);
    enqueue({key, value});
}

void LocalStorageRepo::remove(const QString &key)
{
    fetched_.insert(key);
    view_.remove(key);
    enqueue({key, std::nullopt});
}

QString LocalStorageRepo::tokenText() const
{
    // Without a token this is the word null, not an empty string; use read to tell whether one is
    // stored.
    return read(accessTokenKey).value_or(QStringLiteral("null"));
}

void LocalStorageRepo::enqueue(PendingChange change)
{
    queue_.push_back(std::move(change));
    // A running drain picks up the new change itself. Starting a second one could let two changes
    // to the same key overtake each other.
    if (!persisting_)
        persistQueued();
}

QCoro::Task<> LocalStorageRepo::persistQueued()
{
    persisting_ = true;
    QPointer<LocalStorageRepo> self(this);
    while (!queue_.empty()) {
        // Taken out before the wait, since write and remove may add to the queue meanwhile.
        PendingChange change = std::move(queue_.front());
        queue_.pop_front();
        auto persisting = change.value ? secrets_->write(change.key, *change.value)
                                       : secrets_->remove(change.key);
        const SecretStoreResult result = co_await std::move(persisting);
        if (!self)
            co_return;
        // A failure is only reported, with true for a removal; the view keeps the change and the
        // loop goes on.
        if (result.status == SecretStoreResult::Status::failed)
            Q_EMIT persistFailed(result.error, !change.value.has_value());
    }
    // Cleared before the signal, so a write made by a connected slot starts a new drain.
    persisting_ = false;
    Q_EMIT persisted();
}

QCoro::Task<> LocalStorageRepo::flush()
{
    // With nothing running the signal would not come, so the wait is skipped. The signal also
    // follows failed changes.
    if (persisting_)
        co_await qCoro(this, &LocalStorageRepo::persisted);
}
