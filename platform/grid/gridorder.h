#pragma once
// The orders the grid sorts its rows by, without widgets, so that code drawing no grid (the
// print job, the variable table) orders rows exactly as the grid does.
#include <QByteArray>
#include <QString>

namespace grid {

// The grid's sorts, numbered as the grid's Sort property takes them.
enum SortOrder : int {
    flexSortGenericAscending = 1,
    flexSortNumericAscending = 3,
};

// A text prepared for one order, so that sorting many rows reads each text once.
//
// Generic order: texts that are whole numbers (an optional minus sign and decimal digits) come
// first and compare as numbers; all other texts follow and compare by their code-page bytes,
// letter case counting. Numeric order: each text counts as its leading number (Val); texts
// without one count as 0. compare() is negative when a goes before b, 0 when neither does.
class OrderKey {
public:
    OrderKey(SortOrder order, const QString& text);
    friend int compare(const OrderKey& a, const OrderKey& b);
    bool operator<(const OrderKey& other) const { return compare(*this, other) < 0; }

private:
    SortOrder order_;
    bool number_ = false;  // a whole number (generic order)
    double value_ = 0;     // the leading number (numeric order)
    QString text_;         // the whole number's digits (generic order)
    QByteArray bytes_;     // the code-page bytes of any other text (generic order)
};

} // namespace grid
