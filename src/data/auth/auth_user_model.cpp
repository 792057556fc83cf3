/*
 * Maps the user record to and from JSON under the same eight keys. AuthRepo stores what toJson
 * writes and reads it back through fromJson at start, so a key changed on one side only breaks
 * restoring the sign-in.
 */
#include "data/auth/auth_user_model.h"
#include "core/json/json_reader.h"

AuthUserModel AuthUserModel::fromJson(JsonValue json)
{
    using User = AuthUserModel;
    // Plain members use required rules, optional members use field rules.
    static constexpr JsonFieldRule<User> rules[] = {
        required<&User::id>("id"),
        field<&User::username>("username"),
        field<&User::fullname>("fullname"),
        required<&User::isActive>("isActive"),
        required<&User::dateUpdated>("date_updated"),
        field<&User::branch>("branch"),
        field<&User::whse>("whse"),
        required<&User::token>("token"),
    };
    static constexpr JsonRecordReader reader("user record", rules);
    return reader.read(json);
}

OrderedJson AuthUserModel::toJson() const
{
    // The leading :: reaches the free overloads, which the member toJson hides here.
    return OrderedJson {
        {"id", id},
        {"username", ::toJson(username)},
        {"fullname", ::toJson(fullname)},
        {"isActive", isActive},
        {"date_updated", ::toJson(dateUpdated)},
        {"branch", ::toJson(branch)},
        {"whse", ::toJson(whse)},
        {"token", ::toJson(token)},
    };
}
