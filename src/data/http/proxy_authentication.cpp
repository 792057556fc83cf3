/*
 * Keeps credentials per proxy address and lets calls refused together share one question. A
 * refused call first joins a question open for its proxy, then takes stored credentials that
 * differ from those it sent, and only then asks the prompt. After the prompt's answer, known_ and
 * asking_ are touched only while alive_ still holds true.
 */
#include "data/http/proxy_authentication.h"
#include "core/done_notifier.h"

#include <QCoroSignal>

struct ProxyAuthentication::Question
{
    DoneNotifier answered;
    std::optional<ProxyCredentials> answer;
};

ProxyAuthentication::ProxyAuthentication() = default;

// A suspended afterRefusal shares this flag and can read it after the object is gone.
ProxyAuthentication::~ProxyAuthentication()
{
    *alive_ = false;
}

std::optional<ProxyCredentials> ProxyAuthentication::credentialsFor(const QString &proxy) const
{
    const auto found = known_.constFind(proxy);
    if (found == known_.cend())
        return std::nullopt;
    return *found;
}

void ProxyAuthentication::setCredentials(const QString &proxy, const ProxyCredentials &credentials)
{
    known_.insert(proxy, credentials);
}

QCoro::Task<std::optional<ProxyCredentials>> ProxyAuthentication::afterRefusal(
    QString proxy, std::optional<ProxyCredentials> tried, QString answer)
{
    const std::shared_ptr<const bool> alive = alive_;

    if (const std::shared_ptr<Question> pending = asking_.value(proxy)) {
        // Someone is being asked already: this call takes the same answer.
        co_await qCoro(&pending->answered, &DoneNotifier::done);
        co_return pending->answer;
    }
    const std::optional<ProxyCredentials> known = credentialsFor(proxy);
    if (known && known != tried)
        co_return known; // given to another call since this one started
    if (!prompt_)
        co_return std::nullopt;

    auto question = std::make_shared<Question>();
    // Entered before the wait, so that calls refused meanwhile find the question and join it.
    asking_.insert(proxy, question);
    auto asking = prompt_->ask({proxy, tried, answer});
    question->answer = co_await std::move(asking);
    if (*alive) {
        asking_.remove(proxy);
        if (const std::optional<ProxyCredentials> &given = question->answer)
            known_.insert(proxy, *given);
    }
    // Outside the check above: waiting calls hold the question themselves and must resume even
    // when the owner is gone.
    question->answered.notify();
    co_return question->answer;
}
