#include "data/auth/auth_user_model.h"
#include "core/json/json_object_reader.h"

AuthUserModel AuthUserModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "user record");
    return AuthUserModel {
        .id = read.requiredInt("id"),
        .username = read.optionalString("username"),
        .fullname = read.optionalString("fullname"),
        .isActive = read.requiredBool("isActive"),
        .dateUpdated = read.requiredDateTime("date_updated"),
        .branch = read.optionalString("branch"),
        .whse = read.optionalString("whse"),
        .token = read.requiredString("token"),
    };
}

OrderedJson AuthUserModel::toJson() const
{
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
