#pragma once

#include "core/bloc.h"
#include "features/bom/bloc/bom_rows_input.h"
#include "features/bom/data/bom_model.h"

#include <QCoroTask>
#include <variant>

class BomRepo;

struct CreateUpdateBoMState
{
    FormStatus status = FormStatus::pure;
    StringInput fItemCode = StringInput::pure();
    DoubleInput fQuantity = DoubleInput::pure();
    StringInput fUom = StringInput::pure();
    StringInput fBaseUom = StringInput::pure();
    DoubleInput fBaseWeight = DoubleInput::pure();
    DoubleInput fUnbakeDW = DoubleInput::pure();
    DoubleInput fBakedDW = DoubleInput::pure();
    StringInput fPremixCode = StringInput::pure();
    DoubleInput fTotalDW = DoubleInput::pure();
    ListInput fRows = ListInput::pure();
    QString message;
    // A failed save whose request may still have been recorded (no answer came).
    bool mayHaveBeenSaved = false;

    // The status the six required inputs give.
    FormStatus requiredInputsStatus() const
    {
        return validateForm(fItemCode, fQuantity, fUom, fRows, fBaseWeight, fBaseUom);
    }
    bool operator==(const CreateUpdateBoMState &) const = default;
};

namespace BoMEvents {
struct ItemCodeChanged
{
    QString value;
    bool operator==(const ItemCodeChanged &) const = default;
};
struct QuantityChanged
{
    std::optional<double> value;
    bool operator==(const QuantityChanged &) const = default;
};
struct UomChanged
{
    QString value;
    bool operator==(const UomChanged &) const = default;
};
struct BaseUomChanged
{
    QString value;
    bool operator==(const BaseUomChanged &) const = default;
};
struct BaseWeightChanged
{
    std::optional<double> value;
    bool operator==(const BaseWeightChanged &) const = default;
};
struct UnbakeDWChanged
{
    std::optional<double> value;
    bool operator==(const UnbakeDWChanged &) const = default;
};
struct BakedDWChanged
{
    std::optional<double> value;
    bool operator==(const BakedDWChanged &) const = default;
};
struct PremixCodeChanged
{
    QString value;
    bool operator==(const PremixCodeChanged &) const = default;
};
struct TotalDWChanged
{
    std::optional<double> value;
    bool operator==(const TotalDWChanged &) const = default;
};
struct BomRowAdded
{
    BoMRowModel row;
};
struct BomRowUpdated
{
    qsizetype index;
    BoMRowModel row;
};
struct BomRowRemoved
{
    qsizetype index;
    bool operator==(const BomRowRemoved &) const = default;
};
// The editor's own submit, unrelated to the goods-issue event of that name.
struct ButtonSubmitted
{
    bool operator==(const ButtonSubmitted &) const = default;
};
} // namespace BoMEvents

using CreateUpdateBoMEvent = std::variant<BoMEvents::ItemCodeChanged, BoMEvents::QuantityChanged,
    BoMEvents::UomChanged, BoMEvents::BaseUomChanged, BoMEvents::BaseWeightChanged,
    BoMEvents::UnbakeDWChanged, BoMEvents::BakedDWChanged, BoMEvents::PremixCodeChanged,
    BoMEvents::TotalDWChanged, BoMEvents::BomRowAdded, BoMEvents::BomRowUpdated,
    BoMEvents::BomRowRemoved, BoMEvents::ButtonSubmitted>;

// The state of one opening of the bill-of-materials editor: every figure as
// a validated input, the rows (removed ones kept, flagged), and the save.
class CreateUpdateBoMBloc : public Bloc<CreateUpdateBoMState>
{
    Q_OBJECT

public:
    // `bill` is the bill to edit, or null for a new one.
    CreateUpdateBoMBloc(BoMModelPtr bill, BomRepo &repo, QObject *parent = nullptr);

    void add(const CreateUpdateBoMEvent &event);

    static CreateUpdateBoMState initialState(const BoMModel *bill);
    // The body sent to the server for a state.
    static OrderedJson requestBody(const CreateUpdateBoMState &state);

private:
    void publishEdited(CreateUpdateBoMState next);
    void editRows(const std::function<void(QList<BoMRowModel> &)> &edit);
    QCoro::Task<> onSubmit();

    BoMModelPtr bill_;
    BomRepo &repo_;
};
