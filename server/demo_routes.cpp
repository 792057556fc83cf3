/*
 * Routes each HTTP request to the demo store and shapes the reply as JSON. A request passes
 * through the route table twice: screenHead refuses unknown calls and bad tokens from the head
 * alone, then handle looks the route up again, rechecks the token and dispatches on the path.
 * Helpers reject bad input by throwing Refusal, which the two callbacks turn into a status and
 * message. Sign-in is the asynchronous case: SignInDesk hashes on a worker thread, then returns to
 * its own thread to touch the store and the failure counts.
 */
#include "demo_routes.h"
#include "demo_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <variant>

namespace {

ServerAnswer message(int status, const QString &text)
{
    return ServerAnswer::message(status, text);
}

ServerAnswer data(const QJsonArray &list)
{
    return ServerAnswer {200, QJsonObject {{QStringLiteral("data"), list}}, {}};
}

// The token of a request, if it sent one as "Bearer <token>"; the scheme's
// case does not matter.
std::optional<QString> bearerToken(const ServerRequest &request)
{
    // Text without a space gives no token. "BEARER  abc" splits at index 6, and trimming drops the
    // extra space, leaving "abc". A scheme followed by nothing but a space yields an empty token,
    // which still counts as sent.
    const QByteArray authorization = request.header("authorization");
    const qsizetype space = authorization.indexOf(' ');
    if (space < 0 || authorization.left(space).toLower() != "bearer")
        return std::nullopt;
    return QString::fromUtf8(authorization.mid(space + 1).trimmed());
}

// An empty result means the request may go on; a value is the 401 to send back.
std::optional<ServerAnswer> tokenRefusal(DemoStore &store, const ServerRequest &request)
{
    const std::optional<QString> token = bearerToken(request);
    if (!token)
        return message(401, QStringLiteral("Sign in first: no token was sent."));
    if (!store.userForToken(*token))
        return message(401, QStringLiteral("Your session has expired. Please sign in again."));
    return std::nullopt;
}

QJsonObject jsonBody(const ServerRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An empty body fails to parse, and a top-level array parses but is no object, so both end in
    // the same 400. Callers need a handler for Refusal.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Refusal(400, QStringLiteral("The body must be a JSON object."));
    return document.object();
}

std::optional<QDate> dateBound(const QString &text, const QString &key)
{
    // A missing parameter leaves that side of the date range unset. Text that is present must be a
    // real date: "02/28/2023" passes, "02/30/2023" is refused.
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
    // The fallback is returned without a range check, so callers must pass one that is valid. For
    // "size", empty text gives 20, "1000" is accepted, and "0" and "1001" are refused. Text too
    // large for an int clears ok and is refused as well.
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > maximum)
        throw Refusal(400,
            QStringLiteral("\"%1\" must be a whole number from 1 to %2.").arg(key).arg(maximum));
    return value;
}

ServerAnswer goodsIssuesForSap(DemoStore &store, const ServerRequest &request)
{
    GoodsIssueQuery query;
    query.from = dateBound(request.queryValue(QStringLiteral("from_date")), "from_date");
    query.to = dateBound(request.queryValue(QStringLiteral("to_date")), "to_date");
    query.branch = request.queryValue(QStringLiteral("branch"));
    query.size = positiveNumber(request.queryValue(QStringLiteral("size")), "size", 20, 1000);
    query.page = positiveNumber(
        request.queryValue(QStringLiteral("page")), "page", 1, std::numeric_limits<int>::max());
    const QString forSap = request.queryValue(QStringLiteral("is_for_sap"));
    if (!forSap.isEmpty() && forSap != QLatin1String("True") && forSap != QLatin1String("False"))
        throw Refusal(400, QStringLiteral("\"is_for_sap\" must be True or False."));
    // Only an explicit "False" selects posted issues; "True" and a missing parameter both leave
    // posted false.
    query.posted = forSap == QLatin1String("False");
    return ServerAnswer {200, store.goodsIssuesForSap(query), {}};
}

ServerAnswer recordSapNumber(DemoStore &store, const ServerRequest &request, qint64 user)
{
    const QJsonObject body = jsonBody(request);
    const QJsonValue ids = body.value(QStringLiteral("ids"));
    const QJsonValue number = body.value(QStringLiteral("sap_number"));
    // toInteger() returns 0 for a number with a fraction, so 12.5 compares as 12.5 against 0 and
    // is refused, while 12.0 equals 12 and passes.
    if (!ids.isArray() || !number.isDouble() || number.toDouble() != double(number.toInteger()))
        throw Refusal(400,
            QStringLiteral("The body needs \"ids\" (a list) and \"sap_number\" (a whole number)."));
    // Every id is checked before the store is called, so a list such as [3, 4.5] is refused as a
    // whole and records nothing for 3. An empty list passes on to the store.
    QList<qint64> idList;
    for (const QJsonValue id : ids.toArray()) {
        if (!id.isDouble() || id.toDouble() != double(id.toInteger()))
            throw Refusal(400, QStringLiteral("Every id must be a whole number."));
        idList << id.toInteger();
    }
    return message(200, store.recordSapNumber(idList, number.toInteger(), user));
}

// The calls served: method, path pattern, and whether a token is needed.
struct Route
{
    QByteArray method;
    QRegularExpression path;
    // Read by screenHead alone. The handler asks for a token on every path but the login, whatever
    // this says.
    bool needsToken;
};

const QList<Route> &routeTable()
{
    // Built once and never changed afterwards, which keeps the Route pointers handed out by
    // findRoute valid. The patterns are anchored at both ends, since match() would otherwise
    // accept a path that merely contains one. The id is capped at 18 digits so that it fits a
    // qint64.
    static const QList<Route> routes {
        {"GET", QRegularExpression(QStringLiteral("^/api/auth/login$")), false},
        {"GET", QRegularExpression(QStringLiteral("^/api/production/issue_for_prod/get_for_sap/$")),
            true},
        {"PUT",
            QRegularExpression(QStringLiteral("^/api/production/issue_for_prod/update/sap_num/$")),
            true},
        {"GET", QRegularExpression(QStringLiteral("^/api/branch/get_all$")), true},
        {"GET", QRegularExpression(QStringLiteral("^/api/item/uom/getall$")), true},
        {"GET", QRegularExpression(QStringLiteral("^/api/item/getall$")), true},
        {"GET", QRegularExpression(QStringLiteral("^/api/bom/get_all$")), true},
        {"POST", QRegularExpression(QStringLiteral("^/api/bom/new$")), true},
        {"PUT", QRegularExpression(QStringLiteral("^/api/bom/update/(\\d{1,18})$")), true},
    };
    return routes;
}

// The route a request names, or the answer for one that names none.
std::variant<const Route *, ServerAnswer> findRoute(const ServerRequest &request)
{
    // Tells a wrong method from an unknown path: DELETE on /api/bom/new gives 405, while any
    // method on /api/bom/old gives 404.
    bool pathKnown = false;
    for (const Route &route : routeTable())
        if (route.path.match(request.path).hasMatch()) {
            pathKnown = true;
            if (route.method == request.method)
                return &route;
        }
    // Bare statuses, as for any address a web server does not know.
    return ServerAnswer {pathKnown ? 405 : 404, {}, {}};
}

} // namespace

SignInDesk::SignInDesk(DemoStore &store, QObject *parent)
    : QObject(parent)
    , store_(store)
{
    // At least two workers, so that even on a single core one slow hash does not hold back the
    // next sign-in.
    hashing_.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

SignInDesk::~SignInDesk()
{
    hashing_.waitForDone(); // no worker may report to a desk that is gone
}

std::optional<qint64> SignInDesk::lockedForMs(const QString &username)
{
    auto found = failures_.find(username);
    if (found == failures_.end())
        return std::nullopt;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::deque<qint64> &times = found.value();
    // Times are appended in order, so the expired ones are all at the front. A failure exactly
    // 60000 ms old no longer counts.
    while (!times.empty() && now - times.front() >= failureWindowMs)
        times.pop_front();
    if (times.empty()) {
        // Drops the whole entry, so a name whose failures have all expired takes no room in the
        // map.
        failures_.erase(found);
        return std::nullopt;
    }
    if (qsizetype(times.size()) < allowedFailures)
        return std::nullopt;
    // Open again once the oldest counted failure is a minute old.
    return failureWindowMs - (now - times.front());
}

void SignInDesk::recordFailure(const QString &username)
{
    std::deque<qint64> &times = failures_[username];
    times.push_back(QDateTime::currentMSecsSinceEpoch());
    // Keeps the newest five. The front is then the failure whose expiry brings the count down to
    // four, which is the moment lockedForMs waits for.
    while (qsizetype(times.size()) > allowedFailures)
        times.pop_front();
}

void SignInDesk::signIn(const QString &username, const QString &password, ServerReply reply)
{
    if (const std::optional<qint64> wait = lockedForMs(username)) {
        // Rounds up, so that a client waiting the stated time does not come back too early: 14001
        // ms becomes 15 seconds, and 1 ms becomes 1 rather than 0.
        const qint64 seconds = (*wait + 999) / 1000;
        ServerAnswer refusal = message(429,
            QStringLiteral("Too many wrong passwords for this user. Try again in %1 seconds.")
                .arg(seconds));
        refusal.headers.append({"Retry-After", QByteArray::number(seconds)});
        reply(std::move(refusal));
        return;
    }
    SignInRecord record = store_.signInRecord(username);
    QPointer<SignInDesk> self(this);
    // signIn returns before the reply is sent. The worker uses its own copies of the record and
    // the password and leaves store_ and failures_ alone, as neither is guarded by a lock here.
    // The lambda is mutable so that record and reply can be moved onward.
    hashing_.start(
        [self, record = std::move(record), username, password, reply = std::move(reply)]() mutable {
            const QByteArray hash = DemoStore::hashPassword(password, record.salt);
            if (!self)
                return;
            // Back on the server's thread, where the data lives.
            QMetaObject::invokeMethod(
                self.data(),
                [self, record = std::move(record), hash, username, reply = std::move(reply)] {
                    if (!self)
                        return;
                    // This must come before userId is dereferenced below, which has no check of
                    // its own.
                    if (!record.accepts(hash)) {
                        self->recordFailure(username);
                        reply(message(401, QStringLiteral("Wrong user name or password.")));
                        return;
                    }
                    // A correct password clears the count, so four earlier mistakes do not add up
                    // with a later one.
                    self->failures_.remove(username);
                    // This runs from the event loop, outside the try block in demoRoutes, so a
                    // Refusal has to be caught here.
                    try {
                        const QString token = self->store_.issueToken(*record.userId);
                        QJsonObject user = record.user;
                        user.insert(QStringLiteral("token"), token);
                        reply(ServerAnswer {200,
                            QJsonObject {
                                {QStringLiteral("data"), user}, {QStringLiteral("token"), token}},
                            {}});
                    } catch (const Refusal &refusal) {
                        reply(message(refusal.status, refusal.message));
                    }
                },
                Qt::QueuedConnection);
        });
}

ServerRoutes demoRoutes(DemoStore &store, SignInDesk &signIns)
{
    ServerRoutes routes;
    // Both callbacks hold references, so the store and the desk must outlive the returned routes.
    routes.screenHead = [&store](const ServerRequest &head) -> std::optional<ServerAnswer> {
        const auto route = findRoute(head);
        if (const auto *refusal = std::get_if<ServerAnswer>(&route))
            return *refusal;
        try {
            if (std::get<const Route *>(route)->needsToken)
                return tokenRefusal(store, head);
        } catch (const Refusal &refusal) {
            return message(refusal.status, refusal.message);
        }
        return std::nullopt;
    };
    routes.handle = [&store, &signIns](const ServerRequest &request, ServerReply reply) {
        try {
            const auto route = findRoute(request);
            if (const auto *refusal = std::get_if<ServerAnswer>(&route))
                return reply(*refusal);
            const QString &path = request.path;
            // The login has to be handled above the token check, because its caller has no token
            // yet. Any other route meant to work without one belongs here too.
            if (path == QLatin1String("/api/auth/login"))
                return signIns.signIn(request.queryValue(QStringLiteral("username")),
                    request.queryValue(QStringLiteral("password")), std::move(reply));
            // The token may have run out since the head was read.
            const std::optional<QString> token = bearerToken(request);
            const std::optional<qint64> user = token ? store.userForToken(*token) : std::nullopt;
            if (!user)
                return reply(message(401,
                    token ? QStringLiteral("Your session has expired. Please sign in again.")
                          : QStringLiteral("Sign in first: no token was sent.")));
            // findRoute has already matched the full path and method, so a suffix is enough to
            // tell the routes apart.
            if (path.endsWith(QLatin1String("/get_for_sap/")))
                return reply(goodsIssuesForSap(store, request));
            if (path.endsWith(QLatin1String("/update/sap_num/")))
                return reply(recordSapNumber(store, request, *user));
            if (path == QLatin1String("/api/branch/get_all"))
                return reply(data(store.branches(request.queryValue(QStringLiteral("q")))));
            if (path == QLatin1String("/api/item/uom/getall"))
                return reply(data(store.units()));
            if (path == QLatin1String("/api/item/getall"))
                return reply(data(store.products()));
            if (path == QLatin1String("/api/bom/get_all"))
                return reply(data(store.billsOfMaterials()));
            if (path == QLatin1String("/api/bom/new"))
                return reply(message(200, store.saveBillOfMaterials(jsonBody(request), {})));
            // Whatever reaches this point is taken for a bill of materials update, so a new route
            // needs its own branch above. For /api/bom/update/42 the text after the last slash
            // gives id 42; the branch for new ones passes an empty id instead.
            const qint64 id = path.mid(path.lastIndexOf(u'/') + 1).toLongLong();
            return reply(message(200, store.saveBillOfMaterials(jsonBody(request), id)));
        } catch (const Refusal &refusal) {
            // The store calls and checks run while the answer is being built, before reply is
            // invoked, so a Refusal from them leaves this as the one answer.
            reply(message(refusal.status, refusal.message));
        }
    };
    return routes;
}
