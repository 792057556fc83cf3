/*
 * Reads a proxy setting from text and writes it back in a form without credentials. parse returns
 * a setting and an error text: the text is empty on success, and on failure the setting beside it
 * is the default one, system, so a caller has to look at the text first.
 */
#include "data/http/proxy_setting.h"

#include <QHostAddress>

QString proxyAddressText(const QString &host, quint16 port)
{
    const QHostAddress address(host);
    // Brackets keep the colons of the host apart from the one before the port: "::1" with 8080
    // gives "[::1]:8080", while "proxy.lan" gives "proxy.lan:8080".
    const bool ipv6 = !address.isNull() && address.protocol() == QAbstractSocket::IPv6Protocol;
    return (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
        + QString::number(port);
}

std::pair<ProxySetting, QString> ProxySetting::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        return {system(), {}};
    if (trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {none(), {}};
    // Strict mode rejects malformed text, where the tolerant default would try to correct it.
    const QUrl url(trimmed, QUrl::StrictMode);
    // The value may hold a password: the message repeats only what is safe.
    const QString shown
        = url.isValid() ? url.toDisplayString(QUrl::RemovePassword) : QStringLiteral("(not a URL)");
    auto refuse = [&](const QString &why) {
        return std::pair<ProxySetting, QString> {
            {}, QStringLiteral("Invalid proxy \"%1\": %2").arg(shown, why)};
    };
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("give system, none or http://host:port."));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("it names no host."));
    if (url.port() <= 0)
        return refuse(QStringLiteral("it names no port; give http://host:port."));
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery()
        || url.hasFragment())
        return refuse(QStringLiteral("give only http://host:port, without a path."));
    // Decoded because the proxy must get the real characters: "p%40ss" in the URL stands for the
    // password "p@ss".
    return {named(url.host(), quint16(url.port()), url.userName(QUrl::FullyDecoded),
                url.password(QUrl::FullyDecoded)),
        {}};
}

QString ProxySetting::displayText() const
{
    switch (mode) {
    case Mode::system:
        return QStringLiteral("system");
    case Mode::none:
        return QStringLiteral("none");
    case Mode::named:
        break;
    }
    // The user name is left out as well as the password.
    return QStringLiteral("http://") + proxyAddressText(host, port);
}
