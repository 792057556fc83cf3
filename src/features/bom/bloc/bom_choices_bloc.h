#pragma once

#include "core/bloc.h"
#include "core/fetching_status.h"
#include "data/master_data/product_model.h"
#include "data/master_data/uom_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <memory>

class ProductRepo;
class UoMRepo;

// What the bill-of-materials editors offer to choose from.
struct BomChoicesState
{
    using ProductPtr = std::shared_ptr<const ProductModel>;
    using UnitPtr = std::shared_ptr<const UoMModel>;

    FetchingStatus status = FetchingStatus::init;
    QList<ProductPtr> finishedGoods; // what a bill can make
    QList<ProductPtr> components; // what its rows can use
    QList<UnitPtr> units;
    QString message; // why the last load failed

    // Compared record by record, by identity.
    bool operator==(const BomChoicesState &) const = default;

    static QStringList codes(const QList<ProductPtr> &products);
    static QStringList codes(const QList<UnitPtr> &units);
    static const ProductModel *find(const QList<ProductPtr> &products, const QString &itemCode);
};

// Loads the products and units the editors choose from. The lists stay as
// they were when a load fails or is called off.
class BomChoicesBloc : public Bloc<BomChoicesState>
{
    Q_OBJECT

public:
    static const QStringList finishedGroups;
    static const QStringList componentGroups;

    BomChoicesBloc(ProductRepo &products, UoMRepo &units, QObject *parent = nullptr);

    // The finished goods, then the units of measure, both from the server.
    void loadForBill() { onLoadForBill(); }
    // The components; the server is asked only when none are known yet or on `refresh`.
    void loadComponents(bool refresh) { onLoadComponents(refresh); }

private:
    QCoro::Task<> onLoadForBill();
    QCoro::Task<> onLoadComponents(bool refresh);
    QList<BomChoicesState::ProductPtr> productsIn(const QStringList &groups) const;
    void publishOutcome(const std::exception_ptr &failure);

    ProductRepo &products_;
    UoMRepo &units_;
};
