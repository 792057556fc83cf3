/*
 * Declares the page that edits one bill of materials: it owns the bloc holding the edited state, a
 * second bloc for the selectable codes, and the models behind the rows table. The order of the
 * members matters, since some are initialised from earlier ones.
 */
#pragma once

#include "features/bom/bloc/bom_choices_bloc.h"
#include "features/bom/bloc/create_update_bom_bloc.h"
#include "features/bom/presentation/bom_form_route_args.h"
#include "features/bom/presentation/bom_row_data_source.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class CustomFilledButton;
class GridPager;
class NumberBox;
class QLabel;
class QLineEdit;
class SuggestionBox;

// The editor of one bill of materials.
class BillOfMaterialFormPage : public QWidget
{
    Q_OBJECT

public:
    BillOfMaterialFormPage(
        AppContext &context, BillOfMaterialFormRouteArgs args, QWidget *parent = nullptr);
    ~BillOfMaterialFormPage() override;

    const BillOfMaterialFormRouteArgs &args() const { return args_; }
    CreateUpdateBoMBloc &bloc() { return bloc_; }

private:
    void reactToChoices();
    void fillFromBill();
    void onItemCodeText(const QString &text);
    void render();
    void react();
    void rebuildRows();
    void openRowMenu(const QModelIndex &index);
    // Back to the list; asks first when something typed would be lost.
    void leave();
    static QString leavingQuestion();
    QStringList formSnapshot() const;
    bool hasUnsavedChanges() const;
    QString savedMessage(const QString &serverMessage) const;

    AppContext &context_;
    BillOfMaterialFormRouteArgs args_;
    // Must follow args_, which supplies its bill, and precede lastStatus_, which starts from its
    // state.
    CreateUpdateBoMBloc bloc_;
    // Kept apart from choicesOverlay_, since saving and loading the choices start and end
    // independently.
    OverlayHold overlay_;
    BomChoicesBloc choices_;
    OverlayHold choicesOverlay_;
    FormStatus lastStatus_;
    int rowsPerPage_ = 10;
    QStringList initialForm_;
    BoMRowList shownRows_;
    // Set by a successful save and not reset; a further edit needs a new page.
    bool saved_ = false;

    // Qt's parent tree owns the widgets, so they outlive the members of this class.
    SuggestionBox *itemCode_;
    NumberBox *quantity_;
    QLineEdit *uom_;
    NumberBox *baseWeight_;
    SuggestionBox *baseUom_;
    NumberBox *unbake_;
    NumberBox *baked_;
    NumberBox *totalDw_;
    QLabel *itemCodeMessage_;
    QLabel *quantityMessage_;
    QLabel *baseWeightMessage_;
    QLabel *baseUomMessage_;
    FrozenColumnsTableView *rowsGrid_;
    // Remains the grid's model while rebuildRows() replaces rowsSource_ beneath it.
    MultiColumnSortProxy rowsProxy_;
    std::unique_ptr<BomRowDataSource> rowsSource_;
    GridPager *rowsPager_;
    CustomFilledButton *submit_;
};
