#pragma once

#include "data/repositories/auth_repo.h"
#include "data/repositories/local_storage_repo.h"
#include "data/repositories/master_data_repos.h"

#include <memory>

// The repositories every screen may look up by type. The store is there
// from the start; the others are made on first lookup, once, and shared.
class AppRepoProvider
{
public:
    AppRepoProvider(LocalStorageRepo &store, AuthRepo &auth, BaseAPI &api);
    ~AppRepoProvider();

    template <typename Repo> Repo &get();

    template <typename Repo> bool isCreated() const;

    // The authorised client the repositories share; screens that make their
    // own repository use it too.
    BaseAPI &api() { return api_; }

private:
    LocalStorageRepo &store_;
    AuthRepo &auth_;
    BaseAPI &api_;
    std::unique_ptr<BomRepo> bom_;
    std::unique_ptr<ProductRepo> product_;
    std::unique_ptr<BranchRepo> branch_;
    std::unique_ptr<UoMRepo> uom_;
};

template <typename Repo> Repo &AppRepoProvider::get()
{
    if constexpr (std::is_same_v<Repo, LocalStorageRepo>) {
        return store_;
    } else if constexpr (std::is_same_v<Repo, AuthRepo>) {
        return auth_;
    } else {
        std::unique_ptr<Repo> *slot;
        if constexpr (std::is_same_v<Repo, BomRepo>)
            slot = &bom_;
        else if constexpr (std::is_same_v<Repo, ProductRepo>)
            slot = &product_;
        else if constexpr (std::is_same_v<Repo, BranchRepo>)
            slot = &branch_;
        else
            slot = &uom_;
        if (!*slot)
            *slot = std::make_unique<Repo>(store_, api_);
        return **slot;
    }
}

template <typename Repo> bool AppRepoProvider::isCreated() const
{
    if constexpr (std::is_same_v<Repo, BomRepo>)
        return bool(bom_);
    else if constexpr (std::is_same_v<Repo, ProductRepo>)
        return bool(product_);
    else if constexpr (std::is_same_v<Repo, BranchRepo>)
        return bool(branch_);
    else if constexpr (std::is_same_v<Repo, UoMRepo>)
        return bool(uom_);
    else
        return true;
}
