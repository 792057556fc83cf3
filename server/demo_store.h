#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>

// A refusal the caller turns into an answer: the HTTP status and the
// message for the client's error dialog.
struct Refusal : std::runtime_error
{
    Refusal(int status, const QString &message)
        : std::runtime_error(message.toStdString())
        , status(status)
        , message(message)
    { }
    int status;
    QString message;
};

struct GoodsIssueQuery
{
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString branch;
    int size = 20;
    int page = 1;
    bool posted = false; // those with a SAP number, newest first, instead of those without
};

// What a sign-in needs to know of a user before the password is checked.
struct SignInRecord
{
    std::optional<qint64> userId; // none for an unknown user name
    bool active = false;
    QByteArray salt;
    QByteArray hash;
    QJsonObject user; // the record the sign-in answer carries

    // Whether the hash of the offered password opens this account.
    bool accepts(const QByteArray &computedHash) const;
};

// The demo server's data in SQLite. Every statement binds its values.
class DemoStore
{
public:
    // Opens (and creates) the file; seeds it when new or when `reset`.
    DemoStore(const QString &path, bool reset, const QString &demoPassword);
    ~DemoStore();

    // A sign-in in three steps, so that the slow middle one can run on
    // another thread: the user's record, the password's hash (thread-safe,
    // touches no data), and a new token once the hash matched.
    SignInRecord signInRecord(const QString &username);
    static QByteArray hashPassword(const QString &password, const QByteArray &salt);
    QString issueToken(qint64 userId);
    // How long a new token stays valid (12 hours unless set).
    void setTokenLifetime(qint64 seconds) { tokenLifetimeSeconds_ = seconds; }
    // The user id behind a live token.
    std::optional<qint64> userForToken(const QString &token);

    QJsonObject goodsIssuesForSap(const GoodsIssueQuery &query);
    QString recordSapNumber(const QList<qint64> &ids, qint64 sapNumber, qint64 userId);

    QJsonArray branches(const QString &search);
    QJsonArray units();
    QJsonArray products();
    QJsonArray billsOfMaterials();
    QString saveBillOfMaterials(const QJsonObject &body, std::optional<qint64> id);

private:
    void createSchema();
    void seed(const QString &demoPassword);
    QSqlDatabase db() const;

    QString connection_;
    qint64 tokenLifetimeSeconds_ = 12 * 60 * 60;
};
