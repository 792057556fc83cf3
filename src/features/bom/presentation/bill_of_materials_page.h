/*
 * Declares a page widget that holds its bloc, sort proxy and data source as members, while the Qt
 * parent tree owns the child widgets behind the raw pointers.
 */
#pragma once

#include "features/bom/bloc/fetch_boms_bloc.h"
#include "features/bom/presentation/bom_list_data_source.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QWidget>
#include <memory>

class GridPager;
class QLineEdit;

// The bills of materials: search, new, refresh and a paged table.
class BillOfMaterialsPage : public QWidget
{
    Q_OBJECT

public:
    BillOfMaterialsPage(AppContext &context, QWidget *parent = nullptr);
    ~BillOfMaterialsPage() override;

    FetchBoMsBloc &bloc() { return bloc_; }

private:
    void openEditor(BoMModelPtr bill);
    void rebuildTable();
    void react();

    AppContext &context_;
    FetchBoMsBloc bloc_;
    OverlayHold overlay_;
    FetchingStatus lastStatus_ = FetchingStatus::init;
    // Raised by Refresh and lowered by the next success, error or called-off load.
    bool clearSearchOnAnswer_ = false;
    int rowsPerPage_ = 10;
    QLineEdit *search_;
    FrozenColumnsTableView *grid_;
    MultiColumnSortProxy proxy_;
    // Has no QObject parent, so this pointer is its only owner; rebuildTable() replaces it whole.
    std::unique_ptr<BomListDataSource> source_;
    GridPager *pager_;
};
