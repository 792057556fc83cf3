#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Query parameters in the order they are sent; values are plain text and are
// percent-encoded on the way out.
using QueryParams = QList<std::pair<QString, QString>>;

struct HttpRequest
{
    QByteArray method = "GET";
    QString path; // starts with "/api/"
    QueryParams query;
    std::optional<QByteArray> jsonBody;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // Whether the call may change what the server holds.
    bool isWrite() const { return method != "GET" && method != "HEAD"; }
};
