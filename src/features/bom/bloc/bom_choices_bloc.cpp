/*
 * Fills the lists of products and units that the bill-of-materials editors offer. Each load emits
 * a loading state, waits for the repositories, filters the products by item group and emits the
 * lists, after which publishOutcome() sets the final status. The repositories hold the fetched
 * records; the state shares them by pointer.
 */
#include "features/bom/bloc/bom_choices_bloc.h"
#include "data/http/failure_text.h"
#include "data/master_data/master_data_repos.h"

#include <QPointer>

const QStringList BomChoicesBloc::finishedGroups {
    QStringLiteral("Breads"), QStringLiteral("Cakes"), QStringLiteral("Coffee Shop")};
const QStringList BomChoicesBloc::componentGroups {QStringLiteral("Raw Materials"),
    QStringLiteral("Intermediate Goods"), QStringLiteral("Premix"),
    QStringLiteral("Packaging Materials")};

QStringList BomChoicesState::codes(const QList<ProductPtr> &products)
{
    QStringList list;
    for (const ProductPtr &product : products)
        list << product->itemCode;
    return list;
}

QStringList BomChoicesState::codes(const QList<UnitPtr> &units)
{
    QStringList list;
    for (const UnitPtr &unit : units)
        list << unit->code;
    return list;
}

// The pointer stays owned by the shared records, so it must not be kept once they may be gone. The
// first match wins; null means there is none.
const ProductModel *BomChoicesState::find(
    const QList<ProductPtr> &products, const QString &itemCode)
{
    for (const ProductPtr &product : products)
        if (product->itemCode == itemCode)
            return product.get();
    return nullptr;
}

BomChoicesBloc::BomChoicesBloc(ProductRepo &products, UoMRepo &units, QObject *parent)
    : Bloc(BomChoicesState {}, parent)
    , products_(products)
    , units_(units)
{ }

QList<BomChoicesState::ProductPtr> BomChoicesBloc::productsIn(const QStringList &groups) const
{
    QList<BomChoicesState::ProductPtr> chosen;
    for (const auto &product : products_.data())
        if (groups.contains(product->itemGroup))
            chosen << product;
    return chosen;
}

// Starts from the current state, not from the caller's copy, so lists already emitted survive a
// failure or a cancelled load.
void BomChoicesBloc::publishOutcome(const std::exception_ptr &failure)
{
    BomChoicesState next = state();
    if (!failure)
        next.status = FetchingStatus::success;
    else if (wasCancelled(failure))
        next.status = FetchingStatus::init; // called off: nothing is asked any more
    else {
        next.status = FetchingStatus::error;
        next.message = failureText(failure);
    }
    emitState(std::move(next));
}

QCoro::Task<> BomChoicesBloc::onLoadForBill()
{
    // The bloc may be destroyed while the load waits, so `self` is checked after each wait before
    // any member is used.
    QPointer<BomChoicesBloc> self(this);
    BomChoicesState loading = state();
    loading.status = FetchingStatus::loading;
    emitState(loading);
    std::exception_ptr failure;
    try {
        auto loadingProducts = products_.getAll();
        co_await std::move(loadingProducts);
        if (!self)
            co_return;
        // The goods can be chosen even if the units then fail.
        loading.finishedGoods = productsIn(finishedGroups);
        emitState(loading);
        auto loadingUnits = units_.getAll();
        co_await std::move(loadingUnits);
        if (!self)
            co_return;
        loading.units = units_.data();
        emitState(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A throw skips the checks inside the try block, so the bloc's existence is tested again here.
    if (self)
        publishOutcome(failure);
}

QCoro::Task<> BomChoicesBloc::onLoadComponents(bool refresh)
{
    QPointer<BomChoicesBloc> self(this);
    BomChoicesState loading = state();
    loading.status = FetchingStatus::loading;
    emitState(loading);
    std::exception_ptr failure;
    // When products are known and no refresh is asked, nothing is awaited: the components come
    // straight from the repository's data.
    if (refresh || products_.data().isEmpty()) {
        try {
            auto fetching = products_.getAll();
            co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // After a failed refresh the list is not filtered anew, so the previous components remain on
    // offer.
    if (!failure) {
        loading.components = productsIn(componentGroups);
        emitState(loading);
    }
    publishOutcome(failure);
}
