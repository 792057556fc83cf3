#include "data/auth/auth_repo.h"
#include "core/done_notifier.h"
#include "core/json/json_reader.h"
#include "data/http/api_exception.h"
#include "data/storage/local_storage_repo.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// A coarse timer may fire a little early; sign-out promises the full wait.
QCoro::Task<> sleepAtLeast(std::chrono::milliseconds duration)
{
    DoneNotifier fired;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &fired, &DoneNotifier::notify);
    auto waiting = qCoro(&fired, &DoneNotifier::done);
    timer.start(duration);
    co_await std::move(waiting);
}

// The sign-in answer: the user under "data", the token beside it.
struct SignInAnswer
{
    AuthUserModel user;
    QString token;
};

SignInAnswer readSignIn(JsonValue answer)
{
    static constexpr JsonFieldRule<SignInAnswer> rules[] = {
        {"data",
            [](SignInAnswer &signIn, JsonField &user) {
                signIn.user = AuthUserModel::fromJson(user.present(user.optionalObject()));
            },
            true},
        required<&SignInAnswer::token>("token"),
    };
    static constexpr JsonRecordReader reader("sign-in answer", rules);
    return reader.read(answer);
}

} // namespace

bool AuthRepo::isUsableBearerToken(const QString &token)
{
    // The characters of a bearer token: letters, digits and -._~+/ with
    // trailing = signs.
    if (token.isEmpty())
        return false;
    qsizetype end = token.size();
    while (end > 0 && token[end - 1] == u'=')
        --end;
    if (end == 0)
        return false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = token[i].unicode();
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
            || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'_' || c == u'~'
            || c == u'+' || c == u'/';
        if (!allowed)
            return false;
    }
    return true;
}

AuthRepo::AuthRepo(LocalStorageRepo &store, LoginAPI &loginApi, QObject *parent)
    : QObject(parent)
    , store_(store)
    , loginApi_(loginApi)
{ }

AuthRepo &AuthRepo::instance()
{
    static AuthRepo *repo = new AuthRepo(LocalStorageRepo::instance(), LoginAPI::instance());
    return *repo;
}

QCoro::Task<> AuthRepo::loginWithCredentials(Credentials credentials)
{
    QPointer<AuthRepo> self(this);
    const quint64 round = signInRound_;
    auto signingIn = loginApi_.login(credentials); // copies the credentials at once
    const HttpResponse response = co_await std::move(signingIn);
    if (!self)
        co_return;
    if (round != signInRound_)
        throw CallCancelled(tr("The sign-in was abandoned."));
    auto [user, token] = response.readJson([](JsonValue answer) { return readSignIn(answer); });
    // The token goes into a header of every later call: anything a bearer
    // token may not hold (a line break, a non-ASCII letter) is refused here,
    // before anything is stored.
    if (!isUsableBearerToken(token))
        throw JsonReadError(tr("The server's sign-in answer holds a token that cannot be used "
                               "(it contains characters a token may not have). Nothing was "
                               "stored; ask the server's administrator."));

    store_.write(LocalStorageRepo::userDataKey, QString::fromStdString(user.toJson().dump()));
    store_.write(LocalStorageRepo::accessTokenKey, token);
    user_ = std::move(user);
    loggedIn_ = true;
    Q_EMIT changed();
}

QCoro::Task<> AuthRepo::logout()
{
    QPointer<AuthRepo> self(this);
    abandonSignIns(); // whoever signs out is not signed in again by a late answer
    co_await sleepAtLeast(500ms);
    if (!self)
        co_return;
    store_.remove(LocalStorageRepo::userDataKey);
    store_.remove(LocalStorageRepo::accessTokenKey);
    user_.reset();
    loggedIn_ = false;
    Q_EMIT changed();
}

void AuthRepo::checkIfLoggedIn()
{
    const QString stored = store_.read(LocalStorageRepo::userDataKey).value_or(QString());
    user_.reset();
    loggedIn_ = false;
    if (!stored.isEmpty()) {
        try {
            JsonText text(stored.toUtf8());
            user_ = text.read([](JsonValue root) { return AuthUserModel::fromJson(root); });
            loggedIn_ = true;
        } catch (const JsonReadError &) {
            // A damaged record cannot be trusted: sign out and forget it,
            // with the token that belonged to it.
            store_.remove(LocalStorageRepo::userDataKey);
            store_.remove(LocalStorageRepo::accessTokenKey);
        }
    }
    Q_EMIT changed();
}
