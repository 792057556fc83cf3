/*
 * Declares the widgets and table models for listing and editing bills of materials. The list page
 * and the editor are built alike: each owns its bloc, a paged table model and a sort proxy for its
 * grid, and borrows the application context. The row dialog owns no bloc and works on the one
 * handed to it by reference. Removed component rows are left out of the editor's grid but still
 * count towards positions, so a visible row carries both its data and its place in the full list.
 */
#pragma once

#include "app/app_context.h"
#include "app/overlay_hold.h"
#include "router/routes.h"
#include "shared/grid_views.h"
#include "views/master_data/boms/bloc/create_update_bom_bloc.h"
#include "views/master_data/boms/bloc/fetch_boms_bloc.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>
#include <memory>

class GridPager;
class NumberBox;
class SuggestionBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CustomFilledButton;

// One page of the loaded bills of materials as grid rows; paging is done
// here, over the whole list.
class BomListDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    BomListDataSource(QList<BoMModelPtr> all, int rowsPerPage, QObject *parent = nullptr);

    bool handlePageChange(int oldIndex, int newIndex);
    // This is a reference to the member itself, so its contents follow later page changes and it
    // must not be kept longer than the model.
    const QList<BoMModelPtr> &paginatedDatas() const { return page_; }
    const QList<BoMModelPtr> &bills() const { return all_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<BoMModelPtr> all_;
    QList<BoMModelPtr> page_;
    int rowsPerPage_;
};

// A visible component row and its position among all rows, removed ones included.
struct VisibleBomRow
{
    BoMRowModel row;
    // With rows A, B (removed) and C, C is the second visible row but the third by position. A
    // grid row number therefore cannot stand in for it when a row is edited.
    qsizetype position;
};

// The visible component rows of the editor, one page at a time.
class BomRowDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    BomRowDataSource(const QList<BoMRowModel> &rows, int rowsPerPage, QObject *parent = nullptr);

    bool handlePageChange(int oldIndex, int newIndex);
    const QList<VisibleBomRow> &paginatedDatas() const { return page_; }
    // Counts the visible rows of every page, whereas paginatedDatas() holds the current page
    // alone.
    qsizetype visibleCount() const { return visible_.size(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<VisibleBomRow> visible_;
    QList<VisibleBomRow> page_;
    int rowsPerPage_;
};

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
    bool clearSearchOnAnswer_ = false;
    // With 10 rows a page, 23 bills make pages of 10, 10 and 3.
    int rowsPerPage_ = 10;
    QLineEdit *search_;
    FrozenColumnsTableView *grid_;
    MultiColumnSortProxy proxy_;
    // Replacing the model deletes the old one at once, so no index or list reference from it may
    // be kept across a rebuild. Members are destroyed in reverse order: the model goes before the
    // proxy, and both go before QWidget deletes the child widgets.
    std::unique_ptr<BomListDataSource> source_;
    GridPager *pager_;
};

// Adds or edits one component row in a dialog.
class BoMRowForm : public QDialog
{
    Q_OBJECT

public:
    // `position` is the row's place among all rows; none adds a new row.
    BoMRowForm(AppContext &context, CreateUpdateBoMBloc &bloc, std::optional<BoMRowModel> row,
        std::optional<qsizetype> position, QWidget *window);

private:
    // A coroutine: after a suspension it resumes on this dialog, and the task does not keep the
    // dialog alive by itself.
    QCoro::Task<> fetchProducts(bool refresh);
    void onItemCodeChanged(const QString &text);
    void render();
    void confirm();

    AppContext &context_;
    // Borrowed, so the bloc has to outlive the dialog.
    CreateUpdateBoMBloc &bloc_;
    std::optional<BoMRowModel> row_;
    std::optional<qsizetype> position_;
    QList<ProductModel> components_;
    // None is distinct from an empty string, so "no item" and "an empty code" can be told apart.
    std::optional<QString> selectedItemCode_;
    std::optional<QString> selectedUnit_;
    SuggestionBox *itemCode_;
    QLabel *itemCodeMessage_;
    NumberBox *quantity_;
    QLabel *quantityMessage_;
    QLineEdit *unit_;
    CustomFilledButton *submit_;
};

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
    // Like the dialog's fetch, this can resume later, when the user may already have changed or
    // left the page.
    QCoro::Task<> loadInitialData();
    void fillFromBill();
    void onItemCodeText(const QString &text);
    void render();
    void react();
    void rebuildRows();
    void openRowMenu(const QModelIndex &index);
    // Back to the list; asks first when something typed would be lost.
    void leave();
    QStringList formSnapshot() const;
    bool hasUnsavedChanges() const;
    QString savedMessage(const QString &serverMessage) const;

    AppContext &context_;
    BillOfMaterialFormRouteArgs args_;
    // Held by value, so the edited state ends with the page. A row dialog given this bloc must be
    // gone before the page is destroyed.
    CreateUpdateBoMBloc bloc_;
    OverlayHold overlay_;
    FormStatus lastStatus_;
    QList<ProductModel> finishedGoods_;
    QList<UoMModel> units_;
    int rowsPerPage_ = 10;
    QStringList initialForm_;
    BoMRowList shownRows_;
    bool saved_ = false;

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
    MultiColumnSortProxy rowsProxy_;
    // Declared after the proxy and so destroyed before it, as on the list page.
    std::unique_ptr<BomRowDataSource> rowsSource_;
    GridPager *rowsPager_;
    CustomFilledButton *submit_;
};
