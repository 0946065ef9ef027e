#pragma once
// The ladder sheet: parallel per-cell arrays indexed (row, column), and (slot, row, column) for
// the four parameter slots. Rows grow during a run and never shrink.
#include "platform/vb/fixedstring.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace core {

constexpr int SheetColumns = 18;
constexpr int16_t LastSheetColumn = SheetColumns - 1;
constexpr int ParamSlots = 4;
constexpr int16_t StartSheetRows = 776;
constexpr int MaxSheetRows = 32767; // the row count is a signed 16-bit number in files and windows

// Cell kind codes; the same words key the element pictures.
enum CellKind : int16_t {
    BLANK = 1, VCC = 2, NA = 3, NC = 4, WIRE = 5, BOB = 6, NODO = 7, NODOV = 8, WIREV = 9,
    CURVA1 = 10, CURVA2 = 11, SEPA = 12, NODOVD = 17, IFF = 20, NOTT = 21, NAP = 22,
    NAN_ = 23, // the C library's NAN macro takes the plain name
};

// One value per cell, rows × 18, stored row by row so that growth keeps every cell in place.
// An index outside the sheet raises error 9, as an array subscript does.
template <typename T>
class RCArray {
public:
    T& operator()(int row, int col) { return data_[index(row, col)]; }
    const T& operator()(int row, int col) const { return data_[index(row, col)]; }
    int rows() const { return rows_; }
    void allocate(int rows) { data_.assign(size_t(rows) * SheetColumns, T{}); rows_ = rows; }
    void grow(int rows) { data_.resize(size_t(rows) * SheetColumns, T{}); rows_ = rows; }

private:
    size_t index(int row, int col) const;
    std::vector<T> data_;
    int rows_ = 0;
};

// One value per parameter slot (0..3) of each cell.
template <typename T>
class NRCArray {
public:
    T& operator()(int slot, int row, int col) { return data_[index(slot, row, col)]; }
    const T& operator()(int slot, int row, int col) const { return data_[index(slot, row, col)]; }
    int rows() const { return rows_; }
    void allocate(int rows) { data_.assign(size_t(rows) * SheetColumns * ParamSlots, T{}); rows_ = rows; }
    void grow(int rows) { data_.resize(size_t(rows) * SheetColumns * ParamSlots, T{}); rows_ = rows; }

private:
    size_t index(int slot, int row, int col) const;
    std::vector<T> data_;
    int rows_ = 0;
};

[[noreturn]] void raiseSubscript(int row, int col);

template <typename T>
size_t RCArray<T>::index(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= SheetColumns)
        raiseSubscript(row, col);
    return size_t(row) * SheetColumns + size_t(col);
}

template <typename T>
size_t NRCArray<T>::index(int slot, int row, int col) const
{
    if (slot < 0 || slot >= ParamSlots || row < 0 || row >= rows_ || col < 0 || col >= SheetColumns)
        raiseSubscript(row, col);
    return (size_t(row) * SheetColumns + size_t(col)) * ParamSlots + size_t(slot);
}

struct Sheet {
    int16_t SheetRows = 0;
    RCArray<int16_t> IndiceBitMapCella_RC;                    // cell kind
    RCArray<vb::FixedString<16>> TestoFunzioneLogicaEnumero_RC; // instruction code
    RCArray<int16_t> IndiceTipoFunzioneLogicaCella_RC;        // instruction type, -1 none
    RCArray<int16_t> NumeroFunzioneLogicaCella_RC;            // operand number minus 1
    RCArray<vb::FixedString<64>> TestoDescrizioneCella_RC;    // comment
    RCArray<vb::FixedString<64>> TestoParametriFunzioneLogica_RC;
    NRCArray<int32_t> ValoreParametro_NRC0;
    NRCArray<int16_t> TipoParametro_NRC0;                     // sub-range
    NRCArray<int16_t> AuxALParametro_NRC0;                    // parameter identifier, -1 empty slot
    RCArray<int16_t> NumeroNodo;                              // written by the compiler only
    RCArray<QString> TestoNomeFunzione_RC;                    // displayed symbol
    NRCArray<QString> TestoNomeParametro_NRC;                 // displayed parameter text
    std::vector<int16_t> TreeNodeRow;                         // sheet row of each project tree area node
};

Sheet& sheet();

// What emptying a cell clears. Every emptying sets the kind, the instruction type (-1) and the
// operand number (0); the rest differs by command, so each caller names what its command clears
// and what it leaves (a cut leaves the parameter slots, a cleared sheet leaves slot 3).
struct Emptying {
    CellKind kind = BLANK;
    int clearedSlots = 0;        // parameter slots cleared, from slot 0
    int32_t slotValue = -1;      // a cleared slot's value and sub-range; its identifier becomes -1
    int16_t slotSubRange = 0;
    bool texts = false;          // instruction code and comment
    bool parameterText = false;
    bool symbol = false;         // displayed symbol, and the displayed texts of the cleared slots
    bool node = false;           // the compiler's node number
};

void emptyCell(Sheet& s, int row, int col, const Emptying& what);

// Allocation: 776 rows of zero values and unwritten texts; called once by the main window's load.
void InizializzaMemoriaCelle();

// GrowSheet without telling the sheet window, for a restore whose rows the window counts already.
void growSheetRows(int16_t n);

// Clearing before a project fills the sheet: every row keeps its place, slot 3, the node
// numbers and the symbolic texts are left as they are.
void InizializzaFoglioVariabili();

} // namespace core

namespace Variabili_A {
// Grows the sheet by n rows, keeping every value; new rows are blank. A growth beyond
// 32767 rows is refused with error 6 and changes nothing. The sheet window's scroll bar
// follows (core::ProjectUi::sheetRowsAdded).
void GrowSheet(int16_t n);
} // namespace Variabili_A
