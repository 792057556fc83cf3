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
};

// The demo server's data in SQLite. Every statement binds its values.
class DemoStore
{
public:
    // Opens (and creates) the file; seeds it when new or when `reset`.
    DemoStore(const QString &path, bool reset, const QString &demoPassword);
    ~DemoStore();

    // The user record and a new token, or nullopt for wrong credentials.
    std::optional<std::pair<QJsonObject, QString>> signIn(
        const QString &username, const QString &password);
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
};
