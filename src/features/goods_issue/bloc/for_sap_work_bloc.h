#pragma once

#include "core/bloc.h"
#include "core/form_inputs.h"
#include "features/goods_issue/bloc/goods_issue_blocs.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "features/goods_issue/data/goods_issue_query.h"
#include "features/goods_issue/data/goods_issue_repo.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

class BaseAPI;

// How far "select all that match" has walked the pages.
struct MatchingWalkProgress
{
    int pagesRead = 0;
    int pages = 0; // 0 until the first page has told
    bool operator==(const MatchingWalkProgress &) const = default;
};

// A message the screen shows once: `serial` tells two equal texts apart.
struct ForSapMessage
{
    enum class Kind { error, notice };
    Kind kind = Kind::error;
    QString text;
    int serial = 0;
    bool operator==(const ForSapMessage &) const = default;
};

// Everything the For-SAP tab shows, as one value: the list and the query it
// answers, the selection with the rows its sums need, the walk over every
// matching page, and the state of recording a SAP number.
struct ForSapWorkState
{
    // The query whose answer is on screen; a query asked for comes into
    // force only with its answer, so the bar, the pager and the grid never
    // disagree with the selection.
    GoodsIssueQuery inForce;
    PaginatedResultGoodsIssue page; // the answer to `inForce`
    bool listShown = false; // an answer has come
    int answers = 0; // counts the answers: a new one shows from its top, even if alike
    bool loading = false;
    // The selected issues in the order they were ticked, each once, by id;
    // `selectedIds` indexes them for the grid's ticks.
    QList<GoodsIssueHeaderModel> selection;
    QSet<qint64> selectedIds;
    QList<SelectedItemModel> lines; // the selection's rows summed for SAP
    std::optional<MatchingWalkProgress> walk;
    FormStatus update = FormStatus::pure;
    std::optional<ForSapMessage> message;

    GoodsIssueFilters filtersInForce() const { return GoodsIssueFilters::of(inForce); }
    qint64 matchingTotal() const { return page.pagination ? page.pagination->total : 0; }
    bool isSelected(qint64 id) const { return selectedIds.contains(id); }
    // Update SAP works on a selection while no number is being recorded.
    bool canUpdateSap() const
    {
        return !selection.isEmpty() && update != FormStatus::submissionInProgress;
    }
    // What Select All shows for the page: issues without an id take no part.
    ForSapSelection::SelectAllState selectAllState() const;
    QList<GoodsIssueHeaderModel> selectablePage() const;
    // "3 goods issues selected · 2 lines", or that nothing is.
    QString selectionSummary() const;

    bool operator==(const ForSapWorkState &) const = default;
};

// The user's events, one struct each.
struct IssueTicked
{
    qint64 id = 0;
    bool ticked = true;
};
struct SelectAllClicked
{ };
struct SelectionCleared
{ };
struct AllMatchingSelected
{ };
struct MatchingWalkCancelled
{ };
struct ForSapPageRequested
{
    int page = 1; // counted from 1
};
struct RowsPerPageChosen
{
    int size = 20;
};
struct FiltersApplied // "Show Result"
{
    GoodsIssueFilters filters;
};
struct FiltersCleared // "Clear"
{ };
struct ListReloadRequested // F5
{ };
struct SapNumberEntered
{
    QString text; // digits, as typed
};
using ForSapWorkEvent = std::variant<IssueTicked, SelectAllClicked, SelectionCleared,
    AllMatchingSelected, MatchingWalkCancelled, ForSapPageRequested, RowsPerPageChosen,
    FiltersApplied, FiltersCleared, ListReloadRequested, SapNumberEntered>;

// The state of the For-SAP work, kept for the whole signed-in session so
// that leaving the page and coming back keeps the selection. Loads go
// through `FetchingGoodsIssueBloc` (an older answer never overtakes a newer
// one) and SAP numbers through `GoodsIssueUpdateSapBloc`; this holder
// decides what their outcomes mean for the query in force and the selection.
class ForSapWorkBloc : public Bloc<ForSapWorkState>
{
    Q_OBJECT

public:
    static constexpr int mostMatchingAtOnce = 10000;

    // Starts with `first` asked for; nothing loads until start().
    ForSapWorkBloc(BaseAPI &api, GoodsIssueQuery first, QObject *parent = nullptr);
    ~ForSapWorkBloc() override;

    // Loads the query in force: the first list, or a fresh one on coming back.
    void start();
    void add(const ForSapWorkEvent &event);

    FetchingGoodsIssueBloc &fetchBloc() { return *fetch_; }
    GoodsIssueUpdateSapBloc &updateBloc() { return *update_; }

private:
    struct AskedLoad
    {
        GoodsIssueQuery query;
        bool clearsSelection = false; // new filters: the selection starts again
    };

    void load(GoodsIssueQuery query, bool clearsSelection = false);
    // The filters in force as their texts, at `size` rows a page.
    GoodsIssueQuery queryOfFiltersInForce(int size) const;
    // The page in force again, as its filters' texts.
    void reloadInForce();
    void onListState();
    void onUpdateState();
    void tick(qint64 id, bool ticked);
    void toggleSelectAll();
    void submitSapNumber(const QString &text);
    QCoro::Task<> walkAllMatching();
    void setSelection(ForSapWorkState &next, QList<GoodsIssueHeaderModel> selection) const;
    void say(ForSapWorkState &next, ForSapMessage::Kind kind, const QString &text);

    BaseAPI &api_;
    GoodsIssueRepo repo_;
    std::unique_ptr<FetchingGoodsIssueBloc> fetch_;
    std::unique_ptr<GoodsIssueUpdateSapBloc> update_;
    AskedLoad asked_;
    QList<qint64> idsBeingRecorded_;
    bool walkCancelled_ = false;
    int messageSerial_ = 0;
};
