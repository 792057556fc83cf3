#pragma once

#include "data/http/proxy_authentication.h"

#include <QCoroTask>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>
#include <memory>
#include <optional>

// Failures that end a call before any of its request could reach the server.
bool neverReachedServer(QNetworkReply::NetworkError error);

// A call that failed on its way through a proxy, as the client saw it.
struct ProxiedCallFailure
{
    QNetworkReply::NetworkError error;
    QNetworkProxy proxy;
    QUrl url;
    std::optional<ProxyCredentials> credentialsSent;
};

// What follows such a failure.
struct ProxyFailure
{
    bool repeat = false; // new credentials for the proxy: send the call again
    QString text; // otherwise the failure in words; empty: not the proxy's doing
    bool neverSent = false;
    bool credentialsRefused = false; // counts towards the call's refusals
};

// Tells what went wrong through the proxy, in words that name it: Qt reports
// most refusals alike, so for HTTPS the proxy is asked for a tunnel once
// more and its own status line is read. When the proxy refused the user
// name and password, the person at the computer is asked for new ones
// (through `authentication`), unless the call has been refused
// `refusalsSoFar` times already. Returns an empty failure when `alive` has
// turned false meanwhile (the client is gone; `authentication` with it).
QCoro::Task<ProxyFailure> judgeProxyFailure(ProxyAuthentication *authentication,
    std::shared_ptr<const bool> alive, ProxiedCallFailure failure, int refusalsSoFar);
