/*
 * Holds references only, so all three arguments must outlive the provider.
 */
#include "data/app_repo_provider.h"

AppRepoProvider::AppRepoProvider(LocalStorageRepo &store, AuthRepo &auth, BaseAPI &api)
    : store_(store)
    , auth_(auth)
    , api_(api)
{ }

AppRepoProvider::~AppRepoProvider() = default;
