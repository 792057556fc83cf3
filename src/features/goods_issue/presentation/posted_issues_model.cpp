/*
 * Serves one page of posted goods issues to a table. data() finds the issue by row and the cell by
 * the Column enum, so the enum, the list in columns() and the fixed column count of 5 must change
 * together. Dates go through the same dateCell() as in the other goods issue grid.
 */
#include "features/goods_issue/presentation/posted_issues_model.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "ui/grid/grid_cells.h"
#include "ui/grid/grid_roles.h"

#include <QCoreApplication>
#include <QIcon>

PostedIssuesModel::PostedIssuesModel(QList<GoodsIssueHeaderModel> issues, QObject *parent)
    : QAbstractTableModel(parent)
    , issues_(std::move(issues))
{ }

// Built on the first call and kept until the program ends, so the headings stay in the language in
// force at that moment. Callers get the list itself and not a copy: a change made through the
// reference reaches every model of this class.
QList<ColumnModel> &PostedIssuesModel::columns()
{
    static QList<ColumnModel> list {
        {tr("Reference"), std::numeric_limits<double>::quiet_NaN(), QStringLiteral("reference")},
        {tr("Transaction date"), std::numeric_limits<double>::quiet_NaN(),
            QStringLiteral("transdate")},
        {tr("SAP Number"), std::numeric_limits<double>::quiet_NaN(), QStringLiteral("sap_number")},
        {tr("Remarks"), std::numeric_limits<double>::quiet_NaN(), QStringLiteral("remarks")},
        {tr("Details"), 70, QString()},
    };
    return list;
}

int PostedIssuesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(issues_.size());
}

int PostedIssuesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant PostedIssuesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= issues_.size())
        return {};
    const GoodsIssueHeaderModel &issue = issues_.at(index.row());
    switch (index.column()) {
    case referenceColumn:
        return GridCells::text(issue.reference, role, true);
    case dateColumn:
        return dateCell(issue.transdate, role);
    case sapNumberColumn:
        // As text, 1000 would come before 999. An issue without a number gives an invalid value as
        // its sort key.
        if (role == GridRoles::sortValue) // by number, not as text
            return issue.sapNumber ? QVariant(*issue.sapNumber) : QVariant();
        return GridCells::text(
            issue.sapNumber ? std::optional(QString::number(*issue.sapNumber)) : std::nullopt, role,
            true);
    case remarksColumn:
        return GridCells::text(issue.remarks, role, true);
    case detailsColumn:
        if (role == Qt::DecorationRole)
            return detailsIcon_.icon();
        // With the reference in the text, a screen reader can tell one row's button from the next.
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return tr("Details of %1").arg(issue.reference.value_or(QString()));
        return {};
    default:
        return {};
    }
}

QVariant PostedIssuesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and sections out of range go to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns().at(section).label;
    if (role == Qt::FontRole)
        return GridCells::headerFont();
    return {};
}
