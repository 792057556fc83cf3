#pragma once

#include "data/http/base_api.h"
#include "data/storage/local_storage_repo.h"
#include "test_http_server.h"

#include <QUuid>
#include <memory>

// A loopback server, a client pointed at it and a store of its own: what a
// repository or state holder needs to run against a real server.
struct RepoFixture
{
    explicit RepoFixture(
        std::chrono::milliseconds transferTimeout = HttpClientSettings {}.transferTimeout)
    {
        HttpClientSettings settings = HttpClientSettings::forServer(server->url());
        settings.transferTimeout = transferTimeout;
        client = std::make_unique<HttpClient>(settings);
        api = std::make_unique<BaseAPI>(*client, [this] { return store->tokenText(); });
    }

    std::unique_ptr<TestHttpServer> server = std::make_unique<TestHttpServer>();
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<BaseAPI> api;
    QString storeService
        = QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<LocalStorageRepo> store = std::make_unique<LocalStorageRepo>(storeService);
};
