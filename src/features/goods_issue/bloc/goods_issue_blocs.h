#pragma once

#include "core/bloc.h"
#include "core/fetching_status.h"
#include "core/form_inputs.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "features/goods_issue/data/goods_issue_query.h"

#include <QCoroTask>

class GoodsIssueRepo;

// Said after a load that failed: a changed filter, page or page size did not
// come into force.
QString listUnchangedNote();

struct FetchingGoodsIssueState
{
    FetchingStatus status = FetchingStatus::init;
    PaginatedResultGoodsIssue result;
    QString statusMessage;

    bool operator==(const FetchingGoodsIssueState &) const = default;
};

// Load the page of goods issues that the query names.
struct LoadAllGoodsIssue
{
    GoodsIssueQuery query;
    bool operator==(const LoadAllGoodsIssue &) const = default;
};

// Loads pages of goods issues. When loads overlap, only the answer to the
// newest one is shown: an older answer arriving late is dropped, so the
// list always matches what was asked for last.
class FetchingGoodsIssueBloc : public Bloc<FetchingGoodsIssueState>
{
    Q_OBJECT

public:
    explicit FetchingGoodsIssueBloc(GoodsIssueRepo &repo, QObject *parent = nullptr);

    void add(const LoadAllGoodsIssue &event);

private:
    QCoro::Task<> onLoad(GoodsIssueQuery query);

    GoodsIssueRepo &repo_;
    quint64 newestLoad_ = 0;
};

struct GoodsIssueUpdateSapState
{
    FormStatus status = FormStatus::pure;
    QString statusMessage;
    // A failed update whose request may still have been recorded (no answer came).
    bool mayHaveBeenRecorded = false;

    bool operator==(const GoodsIssueUpdateSapState &) const = default;
};

// Record SAP number `sapNumber` on the goods issues `ids`.
struct ButtonSubmitted
{
    QList<qint64> ids;
    qint64 sapNumber = 0;
    bool operator==(const ButtonSubmitted &) const = default;
};

class GoodsIssueUpdateSapBloc : public Bloc<GoodsIssueUpdateSapState>
{
    Q_OBJECT

public:
    explicit GoodsIssueUpdateSapBloc(GoodsIssueRepo &repo, QObject *parent = nullptr);

    void add(const ButtonSubmitted &event);

private:
    QCoro::Task<> onSubmit(ButtonSubmitted event);

    GoodsIssueRepo &repo_;
};
