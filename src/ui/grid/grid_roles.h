#pragma once

#include <Qt>

// Roles the grids share.
namespace GridRoles {
constexpr int copyText = Qt::UserRole + 1; // what a click on the cell copies
constexpr int sortValue = Qt::UserRole + 2;
} // namespace GridRoles
