#pragma once

#include <QString>

class HttpClient;
class QWidget;

// What the support desk needs to know about this copy of VELMORA: which
// server and proxy its calls go to and where it keeps its settings and the
// sign-in. Never a token or a password.
struct AboutDetails
{
    QString version;
    QString qtVersion;
    QString server;
    QString serverOrigin; // where the server's URL was set: policy, settings, ...
    QString proxy; // the proxy the calls to the server go through, or "none"
    QString settingsPlace;
    QString signInPlace;

    // The details of this process: its HTTP client and the credential
    // store's service name.
    static AboutDetails collect(const HttpClient &client, const QString &storeService);

    // One "Name: value" line each, as shown and as copied.
    QString text() const;
};

// The About dialog over `window`, with "Copy details" and "Close".
void showAbout(QWidget *window, const AboutDetails &details);
