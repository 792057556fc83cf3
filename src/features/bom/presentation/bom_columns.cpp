/*
 * Builds each column list on its first call and hands out a reference to that one list, so a
 * change made by one caller is seen by the others. The order of the entries must match the case
 * numbers in the data sources' data(), and their number is the column count those models report.
 */
#include "features/bom/presentation/bom_columns.h"

#include <QCoreApplication>

QList<ColumnName> &BomListTableSettings::columnName()
{
    // The titles are translated once, when the list is built; a translator installed later does
    // not change them.
    static QList<ColumnName> columns {
        {QCoreApplication::translate("BomListTableSettings", "Item Code")},
        {QCoreApplication::translate("BomListTableSettings", "Quantity")},
        {QCoreApplication::translate("BomListTableSettings", "UoM")},
        {QCoreApplication::translate("BomListTableSettings", "Base Weight")},
        {QCoreApplication::translate("BomListTableSettings", "Base UoM")},
        {QCoreApplication::translate("BomListTableSettings", "Total Dough Weight")},
        {QCoreApplication::translate("BomListTableSettings", "Unbake Dough Weight / pc")},
        {QCoreApplication::translate("BomListTableSettings", "Baked Dough Weight / pc")},
    };
    return columns;
}

QList<ColumnName> &BomRowTableSettings::columnName()
{
    static QList<ColumnName> columns {
        {QCoreApplication::translate("BomRowTableSettings", "Item Code")},
        {QCoreApplication::translate("BomRowTableSettings", "Quantity")},
        {QCoreApplication::translate("BomRowTableSettings", "UoM")}};
    return columns;
}
