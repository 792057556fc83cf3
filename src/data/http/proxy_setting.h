#pragma once

#include <QString>
#include <QUrl>
#include <utility>

// Which proxy the calls go through: the system's (the default), none, or one
// named by the user as http://host:port, optionally with a user name and
// password in it.
struct ProxySetting
{
    enum class Mode { system, none, named };

    Mode mode = Mode::system;
    QString host;
    quint16 port = 0;
    QString user; // from the URL, if it carries one
    QString password;

    static ProxySetting system() { return {}; }
    static ProxySetting none() { return {Mode::none, {}, 0, {}, {}}; }
    static ProxySetting named(QString host, quint16 port, QString user = {}, QString password = {})
    {
        return {Mode::named, std::move(host), port, std::move(user), std::move(password)};
    }

    // "system", "none" or an http:// URL with a host and a port; otherwise
    // an error text for the one-line message at start-up.
    static std::pair<ProxySetting, QString> parse(const QString &text);

    // The setting as the support desk may read it: never the password.
    QString displayText() const;
};

// How people read a proxy's address: host:port, with an IPv6 host in brackets.
QString proxyAddressText(const QString &host, quint16 port);
