#pragma once

#include "core/bloc.h"
#include "core/fetching_status.h"
#include "features/bom/data/bom_model.h"

#include <QCoroTask>
#include <variant>

class BomRepo;

struct FetchBoMsState
{
    FetchingStatus status = FetchingStatus::init;
    QList<BoMModelPtr> datas; // compared record by record, by identity
    QString message;

    bool operator==(const FetchBoMsState &) const = default;
};

struct LoadBoMs
{
    bool operator==(const LoadBoMs &) const = default;
};

// Show the loaded bills whose item code contains the keyword, ignoring case.
struct SearchByKeyword
{
    QString keyword;
    bool operator==(const SearchByKeyword &) const = default;
};

using FetchBoMsEvent = std::variant<LoadBoMs, SearchByKeyword>;

// Loads every bill of materials; searches filter the repository's last list
// without asking the server.
class FetchBoMsBloc : public Bloc<FetchBoMsState>
{
    Q_OBJECT

public:
    explicit FetchBoMsBloc(BomRepo &repo, QObject *parent = nullptr);

    void add(const FetchBoMsEvent &event);

private:
    QCoro::Task<> onLoad();
    void onSearch(const QString &keyword);

    BomRepo &repo_;
};
