#include "demo_routes.h"
#include "demo_store.h"

#include <QHttpServer>
#include <QJsonDocument>

namespace {

using Method = QHttpServerRequest::Method;

QHttpServerResponse message(int status, const QString &text)
{
    return QHttpServerResponse(QJsonObject {{QStringLiteral("message"), text}},
        static_cast<QHttpServerResponder::StatusCode>(status));
}

QString queryValue(const QHttpServerRequest &request, const QString &key)
{
    return request.query().queryItemValue(key, QUrl::FullyDecoded);
}

// Runs `handle` for a signed-in user; refusals become their JSON answers.
template <typename Handler>
QHttpServerResponse authorised(
    DemoStore &store, const QHttpServerRequest &request, Handler &&handle)
{
    try {
        const QByteArray authorization = request.value("Authorization");
        if (!authorization.startsWith("Bearer "))
            return message(401, QStringLiteral("Sign in first: no token was sent."));
        const auto user = store.userForToken(QString::fromUtf8(authorization.mid(7)));
        if (!user)
            return message(401, QStringLiteral("Your session has expired. Please sign in again."));
        return handle(*user);
    } catch (const Refusal &refusal) {
        return message(refusal.status, refusal.message);
    }
}

QJsonObject jsonBody(const QHttpServerRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Refusal(400, QStringLiteral("The body must be a JSON object."));
    return document.object();
}

QHttpServerResponse data(const QJsonArray &list)
{
    return QHttpServerResponse(QJsonObject {{QStringLiteral("data"), list}});
}

std::optional<QDate> dateBound(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        throw Refusal(400,
            QStringLiteral("\"%1\" must be a date written MM/dd/yyyy, not \"%2\".").arg(key, text));
    return date;
}

int positiveNumber(const QString &text, const QString &key, int fallback, int maximum)
{
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > maximum)
        throw Refusal(400,
            QStringLiteral("\"%1\" must be a whole number from 1 to %2.").arg(key).arg(maximum));
    return value;
}

} // namespace

void installDemoRoutes(QHttpServer &server, DemoStore &store)
{
    server.route(QStringLiteral("/api/auth/login"), Method::Get,
        [&store](const QHttpServerRequest &request) {
            try {
                const auto signedIn = store.signIn(queryValue(request, QStringLiteral("username")),
                    queryValue(request, QStringLiteral("password")));
                if (!signedIn)
                    return message(401, QStringLiteral("Wrong user name or password."));
                return QHttpServerResponse(QJsonObject {{QStringLiteral("data"), signedIn->first},
                    {QStringLiteral("token"), signedIn->second}});
            } catch (const Refusal &refusal) {
                return message(refusal.status, refusal.message);
            }
        });

    server.route(QStringLiteral("/api/production/issue_for_prod/get_for_sap/"), Method::Get,
        [&store](const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64) {
                GoodsIssueQuery query;
                query.from = dateBound(
                    queryValue(request, QStringLiteral("from_date")), QStringLiteral("from_date"));
                query.to = dateBound(
                    queryValue(request, QStringLiteral("to_date")), QStringLiteral("to_date"));
                query.branch = queryValue(request, QStringLiteral("branch"));
                query.size = positiveNumber(
                    queryValue(request, QStringLiteral("size")), QStringLiteral("size"), 20, 1000);
                query.page = positiveNumber(queryValue(request, QStringLiteral("page")),
                    QStringLiteral("page"), 1, std::numeric_limits<int>::max());
                return QHttpServerResponse(store.goodsIssuesForSap(query));
            });
        });

    server.route(QStringLiteral("/api/production/issue_for_prod/update/sap_num/"), Method::Put,
        [&store](const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64 user) {
                const QJsonObject body = jsonBody(request);
                const QJsonValue ids = body.value(QStringLiteral("ids"));
                const QJsonValue number = body.value(QStringLiteral("sap_number"));
                if (!ids.isArray() || !number.isDouble()
                    || number.toDouble() != double(number.toInteger()))
                    throw Refusal(400,
                        QStringLiteral("The body needs \"ids\" (a list) and \"sap_number\" (a "
                                       "whole number)."));
                QList<qint64> idList;
                for (const QJsonValue &id : ids.toArray()) {
                    if (!id.isDouble() || id.toDouble() != double(id.toInteger()))
                        throw Refusal(400, QStringLiteral("Every id must be a whole number."));
                    idList << id.toInteger();
                }
                return message(200, store.recordSapNumber(idList, number.toInteger(), user));
            });
        });

    server.route(QStringLiteral("/api/branch/get_all"), Method::Get,
        [&store](const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64) {
                return data(store.branches(queryValue(request, QStringLiteral("q"))));
            });
        });
    server.route(QStringLiteral("/api/item/uom/getall"), Method::Get,
        [&store](const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64) { return data(store.units()); });
        });
    server.route(QStringLiteral("/api/item/getall"), Method::Get,
        [&store](const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64) { return data(store.products()); });
        });
    server.route(QStringLiteral("/api/bom/get_all"), Method::Get,
        [&store](const QHttpServerRequest &request) {
            return authorised(
                store, request, [&](qint64) { return data(store.billsOfMaterials()); });
        });
    server.route(
        QStringLiteral("/api/bom/new"), Method::Post, [&store](const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64) {
                return message(200, store.saveBillOfMaterials(jsonBody(request), std::nullopt));
            });
        });
    server.route(QStringLiteral("/api/bom/update/<arg>"), Method::Put,
        [&store](qint64 id, const QHttpServerRequest &request) {
            return authorised(store, request, [&](qint64) {
                return message(200, store.saveBillOfMaterials(jsonBody(request), id));
            });
        });
}
