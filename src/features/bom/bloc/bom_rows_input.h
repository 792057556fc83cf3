#pragma once

#include "core/form_inputs.h"
#include "features/bom/data/bom_model.h"

#include <memory>

using BoMRowList = std::shared_ptr<const QList<BoMRowModel>>;

// The rows of a bill of materials; valid when there is at least one row.
// Two inputs are equal only when they hold the very same list.
class ListInput : public FormInput<ListInput, BoMRowList, ListInputError>
{
public:
    // One shared empty list, so untouched inputs are equal to each other.
    static BoMRowList defaultValue()
    {
        static const BoMRowList empty = std::make_shared<const QList<BoMRowModel>>();
        return empty;
    }
    static ListInput dirty(QList<BoMRowModel> rows)
    {
        return FormInput::dirty(std::make_shared<const QList<BoMRowModel>>(std::move(rows)));
    }
    using FormInput::dirty;
    const QList<BoMRowModel> &rows() const { return *value_; }
    bool validate() const { return !value_->isEmpty(); }
    bool operator==(const ListInput &o) const { return pure_ == o.pure_ && value_ == o.value_; }

private:
    friend FormInput;
    using FormInput::FormInput;
};
