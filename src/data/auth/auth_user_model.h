/*
 * Holds the user record that AuthRepo reads from the sign-in answer and keeps in the store as
 * JSON.
 */
#pragma once

#include "core/date_time.h"
#include "core/json/json_write.h"

#include <QString>
#include <optional>

class JsonValue;

// The signed-in user as the server describes it.
struct AuthUserModel
{
    qint64 id = 0;
    std::optional<QString> username;
    std::optional<QString> fullname;
    bool isActive = false;
    DateTime dateUpdated;
    std::optional<QString> branch;
    std::optional<QString> whse;
    // Read from inside the record; AuthRepo stores the token found beside "data" separately.
    QString token;

    static AuthUserModel fromJson(JsonValue json);
    OrderedJson toJson() const;

    bool operator==(const AuthUserModel &) const = default;
};
