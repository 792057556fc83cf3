#pragma once

#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

// The repositories every screen may look up by type. The store and the
// sign-in are there from the start; any other repository (a class made from
// the shared BaseAPI) is made on its first lookup, once, and shared. The
// provider knows no feature: a feature's repository is just a type.
class AppRepoProvider
{
public:
    AppRepoProvider(LocalStorageRepo &store, AuthRepo &auth, BaseAPI &api);
    ~AppRepoProvider();
    AppRepoProvider(const AppRepoProvider &) = delete;
    AppRepoProvider &operator=(const AppRepoProvider &) = delete;

    template <typename Repo> Repo &get();
    template <typename Repo> bool isCreated() const;

    // The authorised client the repositories share; screens that make their
    // own repository use it too.
    BaseAPI &api() { return api_; }

private:
    struct Held
    {
        virtual ~Held() = default;
    };
    template <typename Repo> struct HeldRepo final : Held
    {
        explicit HeldRepo(BaseAPI &api)
            : repo(api)
        { }
        Repo repo;
    };

    LocalStorageRepo &store_;
    AuthRepo &auth_;
    BaseAPI &api_;
    std::unordered_map<std::type_index, std::unique_ptr<Held>> made_;
};

template <typename Repo> Repo &AppRepoProvider::get()
{
    if constexpr (std::is_same_v<Repo, LocalStorageRepo>) {
        return store_;
    } else if constexpr (std::is_same_v<Repo, AuthRepo>) {
        return auth_;
    } else {
        std::unique_ptr<Held> &slot = made_[std::type_index(typeid(Repo))];
        if (!slot)
            slot = std::make_unique<HeldRepo<Repo>>(api_);
        return static_cast<HeldRepo<Repo> &>(*slot).repo;
    }
}

template <typename Repo> bool AppRepoProvider::isCreated() const
{
    if constexpr (std::is_same_v<Repo, LocalStorageRepo> || std::is_same_v<Repo, AuthRepo>)
        return true;
    else
        return made_.contains(std::type_index(typeid(Repo)));
}
