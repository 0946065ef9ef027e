#pragma once
// What the contact and coil dialogs read of the model database: the rows of a contacts or coils
// catalogue and the parameter table, and the parameter text a cell carries. A catalogue the
// dialogs cannot show raises vb::Error with the reason in its description.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace dao {
class Database;
class Recordset;
} // namespace dao

namespace editor {

// Parameter identifiers stop below 100: the cell stores an identifier + 100 for a sub-range
// without value.
constexpr int16_t MaxParameterId = 99;

// One contact type or coil kind. The NA/NC fields are those of a contact; a coil has its
// Cod_logico in clNa and clNc and kind 6 in neither (the coil dialog never writes the kind).
struct ElementRow {
    QString sigla;
    bool normChiuso = false;
    int16_t bmNa = 0, bmNc = 0;
    int16_t clNa = 0, clNc = 0;
    bool minMaxOn = false;
    // The operand number's range; read only when minMaxOn.
    int32_t minimo = 0, massimo = 0;
    std::array<int16_t, 4> idp{-1, -1, -1, -1};
    std::array<int32_t, 4> desc{}; // text numbers of the slot descriptions
    bool enabled = false;
    QString caption; // the option button's
};

struct SubRange {
    QString sigla;
    bool combo = false;
    bool minMaxOn = false;
    double minimo = 0, massimo = 0; // read only when minMaxOn
    int32_t name = 0;               // text number of the name in the sub-range list
};

class ParamCatalogue {
public:
    // Moves the recordset to its first row and reads it to its end.
    void read(dao::Recordset& rs);
    // nullptr when the table has no such row.
    const SubRange* find(int id, int subRange) const;
    // The names of sub-ranges 0, 1, ... of id, up to the first without a name. The texts are
    // looked up when a slot first needs them: the table is long, a slot's list short.
    QStringList names(int id) const;

private:
    std::map<std::pair<int, int>, SubRange> rows_;
    mutable std::map<std::pair<int, int>, QString> names_;
};

// The rows of a contacts or a coils catalogue table in ID order. The table name is checked and
// quoted; a name that is no plain table name, an empty table, a missing field, a null where a
// value is needed, a number beyond its type or an identifier outside -1..99 raise.
std::vector<ElementRow> readContactRows(dao::Database& db, const QString& table);
std::vector<ElementRow> readCoilRows(dao::Database& db, const QString& table);

// Text number n of a catalogue; a number missing from the text table gives an empty text,
// logged with the dialog's name.
QString catalogueText(int32_t n, const char* dialog);

// The text of one used slot: the sub-range's code, followed by its value when it carries one
// ("-" for a negative number, a point as decimal mark, no blanks).
QString slotText(const SubRange* subRange, const std::optional<double>& value);
// The parameter text of a type with an operand number: " ( K10 ,D5 )", empty with no used slot.
QString parametersAsFunction(const QStringList& slotTexts);
// The parameter text of a type without operand number: " ( D1>K100 )", " (  )" with no slot.
QString parametersSingle(const QStringList& slotTexts);

} // namespace editor
