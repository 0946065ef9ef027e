#pragma once
// The orders the grid sorts its rows by, without widgets, so that code drawing no grid (the
// print job, the variable table) orders rows exactly as the grid does.
#include <QString>

namespace grid {

// The grid's sorts, numbered as the grid's Sort property takes them.
enum SortOrder : int {
    flexSortGenericAscending = 1,
    flexSortNumericAscending = 3,
};

// Generic order: texts that are whole numbers (an optional minus sign and decimal digits) come
// first and compare as numbers; all other texts follow and compare by their code-page bytes,
// letter case counting. Negative when a goes before b, 0 when neither goes first.
int compareGeneric(const QString& a, const QString& b);

// Numeric order: each text counts as its leading number (Val); texts without one count as 0.
int compareNumeric(const QString& a, const QString& b);

int compareBy(SortOrder order, const QString& a, const QString& b);

} // namespace grid
