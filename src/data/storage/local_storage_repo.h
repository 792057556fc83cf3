#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

// The store could not be opened: the platform's credential store is missing,
// locked or refused access.
class SecretStore;

class StoreOpenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The persistent key-value store, kept in the OS credential store. Reads come
// from an in-memory view filled by init(); writes and removals change the view
// at once and reach the credential store in the order they were made.
class LocalStorageRepo : public QObject
{
    Q_OBJECT

public:
    static inline const QString userDataKey = QStringLiteral("userData");
    static inline const QString accessTokenKey = QStringLiteral("access_token");
    // User names and passwords for proxies, kept when the person asked to;
    // not read at start-up but fetched when a proxy first asks.
    static inline const QString proxyCredentialsKey = QStringLiteral("proxy_credentials");

    explicit LocalStorageRepo(
        QString service = QStringLiteral("velmora"), QObject *parent = nullptr);
    ~LocalStorageRepo() override;

    static LocalStorageRepo &instance();

    // Opens the store and reads every key the application uses. Throws
    // StoreOpenError. A second call finds the store open and returns.
    QCoro::Task<> init();
    bool isOpen() const { return open_; }
    // The name the entries are kept under in the credential store.
    const QString &service() const { return service_; }

    std::optional<QString> read(const QString &key) const;
    // A key init() does not read: asked of the credential store the first
    // time, then kept in the view like the others. Nothing when the store
    // has none or cannot be read.
    QCoro::Task<std::optional<QString>> fetch(QString key);
    void write(const QString &key, const QString &value);
    void remove(const QString &key);

    // The text sent after "Bearer ": the stored token, or "null" when none.
    QString tokenText() const;

    bool hasPendingWrites() const { return persisting_; }
    // Completes once everything written so far has reached the store.
    QCoro::Task<> flush();

Q_SIGNALS:
    // A write or removal that the credential store refused.
    // `removal` tells a refused removal from a refused write.
    void persistFailed(const QString &message, bool removal);
    void persisted();

private:
    struct PendingChange
    {
        QString key;
        std::optional<QString> value; // nullopt removes the key
    };

    void enqueue(PendingChange change);
    QCoro::Task<> persistQueued();

    QString service_;
    std::unique_ptr<SecretStore> secrets_;
    bool open_ = false;
    bool persisting_ = false;
    QHash<QString, QString> view_;
    QSet<QString> fetched_; // keys beyond init()'s whose value the view holds
    std::deque<PendingChange> queue_;
};
