/*
 * Holds the form for adding or changing a bill of materials and sends it to the server. Each event
 * passes through add(): edits copy the current state, change one field or the rows, and go out
 * through publishEdited(), which works out the form's status again. Submitting builds the JSON
 * body from the state and awaits the repository. Whether `bill_` is set decides between updating
 * and creating, and it stays as given at construction.
 */
#include "features/bom/bloc/create_update_bom_bloc.h"
#include "data/http/failure_text.h"
#include "features/bom/data/bom_repo.h"

#include <QPointer>

using namespace BoMEvents;

namespace {

// Gathers the call operators of several lambdas in one object, so std::visit picks the handler by
// event type. An event type that no handler accepts does not compile.
template <class... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

OrderedJson doubleOrNull(const DoubleInput &input)
{
    return toJson(input.value());
}

} // namespace

// Without a bill the form starts with its default inputs. With one, all inputs are marked dirty
// and the status is set to valid directly, without asking requiredInputsStatus(). A missing base
// unit or premix code becomes empty text.
CreateUpdateBoMState CreateUpdateBoMBloc::initialState(const BoMModel *bill)
{
    if (!bill)
        return {};
    CreateUpdateBoMState state;
    state.status = FormStatus::valid;
    state.fItemCode = StringInput::dirty(bill->itemCode);
    state.fQuantity = DoubleInput::dirty(bill->quantity);
    state.fUom = StringInput::dirty(bill->uom);
    state.fBaseUom = StringInput::dirty(bill->baseUom.value_or(QString()));
    state.fBaseWeight = DoubleInput::dirty(bill->baseWeight);
    state.fUnbakeDW = DoubleInput::dirty(bill->dwPcUnbake);
    state.fBakedDW = DoubleInput::dirty(bill->dwPcBaked);
    state.fPremixCode = StringInput::dirty(bill->premixCode.value_or(QString()));
    state.fTotalDW = DoubleInput::dirty(bill->tdw);
    state.fRows = ListInput::dirty(bill->rows); // the editor's own copy of the rows
    return state;
}

CreateUpdateBoMBloc::CreateUpdateBoMBloc(BoMModelPtr bill, BomRepo &repo, QObject *parent)
    : Bloc(initialState(bill.get()), parent)
    , bill_(std::move(bill))
    , repo_(repo)
{ }

// Setting the status anew on each edit also replaces the outcome of an earlier submission.
void CreateUpdateBoMBloc::publishEdited(CreateUpdateBoMState next)
{
    next.status = next.requiredInputsStatus();
    emitState(std::move(next));
}

// The list in the state is const and may be shared with earlier states, so the edit works on a
// copy. The copy gets a new pointer, and as ListInput compares pointers, even an edit that changes
// nothing yields an unequal input.
void CreateUpdateBoMBloc::editRows(const std::function<void(QList<BoMRowModel> &)> &edit)
{
    QList<BoMRowModel> rows = state().fRows.rows();
    edit(rows);
    CreateUpdateBoMState next = state();
    next.fRows = ListInput::dirty(std::move(rows));
    publishEdited(std::move(next));
}

void CreateUpdateBoMBloc::add(const CreateUpdateBoMEvent &event)
{
    // `member` is a pointer to a field of the state, which lets one helper serve all the
    // single-field events.
    auto withField = [this](auto member, auto input) {
        CreateUpdateBoMState next = state();
        next.*member = std::move(input);
        publishEdited(std::move(next));
    };
    using S = CreateUpdateBoMState;
    std::visit(
        Overloaded {
            [&](const ItemCodeChanged &e) {
                withField(&S::fItemCode, StringInput::dirty(e.value));
            },
            [&](const QuantityChanged &e) {
                withField(&S::fQuantity, DoubleInput::dirty(e.value));
            },
            [&](const UomChanged &e) { withField(&S::fUom, StringInput::dirty(e.value)); },
            [&](const BaseUomChanged &e) { withField(&S::fBaseUom, StringInput::dirty(e.value)); },
            [&](const BaseWeightChanged &e) {
                withField(&S::fBaseWeight, DoubleInput::dirty(e.value));
            },
            [&](const UnbakeDWChanged &e) {
                withField(&S::fUnbakeDW, DoubleInput::dirty(e.value));
            },
            [&](const BakedDWChanged &e) { withField(&S::fBakedDW, DoubleInput::dirty(e.value)); },
            [&](const TotalDWChanged &e) { withField(&S::fTotalDW, DoubleInput::dirty(e.value)); },
            // The premix code is fixed when the editor opens; the event only
            // re-checks the form.
            [&](const PremixCodeChanged &) { publishEdited(state()); },
            [&](const BomRowAdded &e) {
                editRows([&](QList<BoMRowModel> &rows) {
                    // Adding an item that is already listed raises its quantity, so 2.5 and then
                    // 1.5 give one row of 4; the other values of the added row are dropped. Rows
                    // marked removed are passed over, so an item added again after removal gets a
                    // new row.
                    for (BoMRowModel &row : rows) {
                        if (!row.isRemoved && row.itemCode == e.row.itemCode) {
                            row.quantity += e.row.quantity;
                            return;
                        }
                    }
                    rows.append(e.row);
                });
            },
            [&](const BomRowUpdated &e) {
                editRows([&](QList<BoMRowModel> &rows) {
                    // Indexes count removed rows too, since those stay in the list. An index
                    // outside the list changes no row.
                    if (e.index >= 0 && e.index < rows.size())
                        rows[e.index] = e.row;
                });
            },
            [&](const BomRowRemoved &e) {
                editRows([&](QList<BoMRowModel> &rows) {
                    if (e.index >= 0 && e.index < rows.size())
                        rows[e.index].isRemoved = true;
                });
            },
            [&](const ButtonSubmitted &) { onSubmit(); },
        },
        event);
}

OrderedJson CreateUpdateBoMBloc::requestBody(const CreateUpdateBoMState &state)
{
    OrderedJson rows = OrderedJson::array();
    for (const BoMRowModel &row : state.fRows.rows())
        rows.push_back(row.toJson());
    return OrderedJson {
        {"header",
            {
                {"item_code", toJson(state.fItemCode.value())},
                {"quantity", doubleOrNull(state.fQuantity)},
                {"uom", toJson(state.fUom.value())},
                {"base_uom", toJson(state.fBaseUom.value())},
                {"base_weight", doubleOrNull(state.fBaseWeight)},
                {"dw_pc_unbake", doubleOrNull(state.fUnbakeDW)},
                {"dw_pc_baked", doubleOrNull(state.fBakedDW)},
                {"premix_code", toJson(state.fPremixCode.value())},
                {"tdw", doubleOrNull(state.fTotalDW)},
            }},
        {"rows", rows},
    };
}

// Sends the form as it stood when submitted, and reports the outcome on top of whatever the state
// is by then.
QCoro::Task<> CreateUpdateBoMBloc::onSubmit()
{
    QPointer<CreateUpdateBoMBloc> self(this);
    CreateUpdateBoMState inProgress = state();
    inProgress.status = FormStatus::submissionInProgress;
    // Clears the doubt left by an earlier attempt, so the flag speaks only of this one.
    inProgress.mayHaveBeenSaved = false;
    emitState(inProgress);

    std::optional<QString> message;
    std::exception_ptr failure;
    try {
        // Thrown inside the try block so that it is reported like a failed request. It also guards
        // the `*bill_->id` below.
        if (bill_ && !bill_->id)
            throw std::runtime_error("This bill of materials has no id on the server, so it "
                                     "cannot be updated. Reload the list and open it again.");
        const OrderedJson body = requestBody(inProgress);
        auto saving = bill_ ? repo_.update(body, *bill_->id) : repo_.create(body);
        // `message` stays empty when the save throws, and that is how success and failure are told
        // apart further down.
        message = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Read afresh after the wait, so edits made while the request was under way are kept.
    CreateUpdateBoMState done = state();
    if (wasCancelled(failure)) {
        done.status = FormStatus::submissionCanceled; // the form stays as the user left it
        emitState(std::move(done));
        co_return;
    }
    done.status = message ? FormStatus::submissionSuccess : FormStatus::submissionFailure;
    done.message = message ? *message : failureText(failure);
    if (wasNotSignedIn(failure))
        done.message = tr("Not signed in: the bill was not saved.");
    // Comes last because its message must replace the ones set above. The status remains
    // submissionFailure; the flag alone tells that the server may hold the bill after all.
    if (mayHaveBeenRecorded(failure)) {
        done.mayHaveBeenSaved = true;
        done.message = tr("%1\nThe bill may have been saved. Check the list before adding it "
                          "again.")
                           .arg(failureText(failure));
    }
    emitState(std::move(done));
}
