/*
 * Reads the contact, coil and parameter catalogues from the model database and turns parameter
 * slots into display text. Every field passes through checkers that refuse a null, fractional or
 * out-of-range value by raising ErrInvalidCall, with the table, row and field named in the
 * message. catalogueText turns catalogue text numbers into texts, and it logs and returns an empty
 * text instead of failing. slotText and the two parameter formatters then build the strings a cell
 * shows.
 */
#include "editor/element_catalogue.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"

#include <cmath>

namespace editor {
namespace {

const QString kSource = QStringLiteral("ElementCatalogue");

[[noreturn]] void refuse(const QString& reason)
{
    vb::raise(vb::ErrInvalidCall, kSource, reason);
}

QString where(const QString& table, int row, const QString& field)
{
    // Rows count from 1 in messages: recordset row 0 is reported as row 1.
    return QStringLiteral("%1, row %2, field \"%3\"").arg(table).arg(row + 1).arg(field);
}

double numberField(const dao::Recordset& rs, const QString& table, int row, const QString& field)
{
    const QVariant v = rs.Field(field);
    bool ok = false;
    // A null field leaves ok false, so it is refused like text that holds no number; NaN and
    // infinities are refused as well.
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        refuse(where(table, row, field) + QStringLiteral(": no number"));
    return d;
}

int32_t wholeField(const dao::Recordset& rs, const QString& table, int row, const QString& field, double low, double high)
{
    const double d = numberField(rs, table, row, field);
    // The value must be whole and inside the bounds, which makes the cast exact: 2.5, or 40000 for
    // a 16-bit field, is refused.
    if (d != std::floor(d) || d < low || d > high)
        refuse(where(table, row, field) + QStringLiteral(": %1 is not a whole number from %2 to %3").arg(d).arg(low).arg(high));
    return int32_t(d);
}

int16_t int16Field(const dao::Recordset& rs, const QString& table, int row, const QString& field)
{
    return int16_t(wholeField(rs, table, row, field, -32768, 32767));
}

bool boolField(const dao::Recordset& rs, const QString& table, int row, const QString& field, bool nullIsFalse = false)
{
    const std::optional<bool> b = core::yesNoField(rs.Field(field));
    // With nullIsFalse, a field that yesNoField cannot read counts as false instead of refusing
    // the row.
    if (!b && !nullIsFalse)
        refuse(where(table, row, field) + QStringLiteral(": no yes/no value"));
    return b.value_or(false);
}

QString textField(const dao::Recordset& rs, const QString& table, int row, const QString& field)
{
    const QVariant v = rs.Field(field);
    // Only a null field is refused; an empty text passes.
    if (v.isNull())
        refuse(where(table, row, field) + QStringLiteral(": empty"));
    return v.toString();
}

// A field as the option caption shows it: as it stands, an empty field as nothing.
QString asItStands(const dao::Recordset& rs, const QString& field)
{
    const QVariant v = rs.Field(field);
    return v.isNull() ? QString() : v.toString();
}

std::unique_ptr<dao::Recordset> openCatalogue(dao::Database& db, const QString& table)
{
    // The name is checked and then quoted before it goes into the query; rows come back in
    // ascending ID order.
    if (!dao::IsPlainTableName(table))
        refuse(QStringLiteral("\"%1\" is not a plain table name").arg(table));
    return db.OpenQuery(QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC;").arg(dao::Database::QuoteIdentifier(table)));
}

// The fields both catalogues share: the operand number's range, the slots and the caption.
void readCommon(const dao::Recordset& rs, const QString& table, int r, const QString& siglaField, const char* descPrefix,
                const char* dialog, ElementRow& row)
{
    row.sigla = textField(rs, table, r, siglaField);
    row.minMaxOn = boolField(rs, table, r, QStringLiteral("MinMaxOn"));
    // Minimo and Massimo are read only with MinMaxOn, and their range stops at -32767, one above
    // the 16-bit minimum.
    if (row.minMaxOn) {
        // Every operand number is a list entry and a 16-bit cell value.
        row.minimo = wholeField(rs, table, r, QStringLiteral("Minimo"), -32767, 32767);
        row.massimo = wholeField(rs, table, r, QStringLiteral("Massimo"), -32767, 32767);
    }
    for (int n = 0; n < 4; ++n) {
        const QString idp = QStringLiteral("IDP%1").arg(n + 1);
        // IDP1 to IDP4 may be -1. The description field names are the prefix plus the slot number:
        // DescP1 for contacts, DP1 for coils.
        row.idp[size_t(n)] = int16_t(wholeField(rs, table, r, idp, -1, MaxParameterId));
        const QString descField = QString::fromLatin1(descPrefix) + QString::number(n + 1);
        row.desc[size_t(n)] = wholeField(rs, table, r, descField, -2147483648.0, 2147483647.0);
    }
    const int32_t description = wholeField(rs, table, r, QStringLiteral("Cod_descrizione"), -2147483648.0, 2147483647.0);
    row.enabled = boolField(rs, table, r, QStringLiteral("Abilitato"), true);
    // The caption shows Minimo and Massimo as stored, even without MinMaxOn: sigla S with 0 and
    // 255 gives "S (0..255)  " followed by the description text.
    row.caption = row.sigla + QStringLiteral(" (") + asItStands(rs, QStringLiteral("Minimo")) + QStringLiteral("..")
                  + asItStands(rs, QStringLiteral("Massimo")) + QStringLiteral(")  ") + catalogueText(description, dialog);
}

QString valueText(double v)
{
    // Up to 15 significant digits with no trailing zeros: 12 shows as 12 and 1.5 as 1.5.
    return QString::number(v, 'g', 15);
}

} // namespace

void ParamCatalogue::read(dao::Recordset& rs)
{
    // The rows and the cached names are both dropped first, so an empty recordset leaves an empty
    // catalogue.
    rows_.clear();
    names_.clear();
    const QString table = QStringLiteral("parameter table");
    if (rs.BOF() && rs.EOF())
        return;
    rs.MoveFirst();
    for (int r = 0; !rs.EOF(); rs.MoveNext(), ++r) {
        const int id = wholeField(rs, table, r, QStringLiteral("ID"), 0, MaxParameterId);
        const int sub = wholeField(rs, table, r, QStringLiteral("ID sottorange"), 0, 32767);
        SubRange s;
        s.sigla = textField(rs, table, r, QStringLiteral("Sigla"));
        s.combo = boolField(rs, table, r, QStringLiteral("Combo"));
        s.minMaxOn = boolField(rs, table, r, QStringLiteral("MinMaxOn"));
        if (s.minMaxOn) {
            // A list entry is a 16-bit number; a typed value goes into a 32-bit cell value.
            const double bound = s.combo ? 32767 : 2147483647.0;
            s.minimo = wholeField(rs, table, r, QStringLiteral("Minimo"), -bound - 1, bound);
            s.massimo = wholeField(rs, table, r, QStringLiteral("Massimo"), -bound - 1, bound);
        }
        s.name = wholeField(rs, table, r, QStringLiteral("Cod_stringa"), -2147483648.0, 2147483647.0);
        rows_.emplace(std::make_pair(id, sub), s);
    }
}

const SubRange* ParamCatalogue::find(int id, int subRange) const
{
    const auto it = rows_.find({id, subRange});
    return it == rows_.end() ? nullptr : &it->second;
}

QStringList ParamCatalogue::names(int id) const
{
    QStringList names;
    // Sub-ranges are walked from 0 until one is missing or its text is empty: with sub-ranges 0, 1
    // and 3, only 0 and 1 are named.
    for (int sub = 0;; ++sub) {
        const SubRange* s = find(id, sub);
        if (!s)
            return names;
        const auto key = std::make_pair(id, sub);
        auto it = names_.find(key);
        if (it == names_.end())
            it = names_.emplace(key, catalogueText(s->name, "ParamTable")).first;
        if (it->second.isEmpty())
            return names;
        names << it->second;
    }
}

std::vector<ElementRow> readContactRows(dao::Database& db, const QString& table)
{
    std::unique_ptr<dao::Recordset> rs = openCatalogue(db, table);
    std::vector<ElementRow> rows;
    // Reading starts wherever the recordset stands, with no MoveFirst; an empty table is refused
    // after the loop.
    for (int r = 0; !rs->EOF(); rs->MoveNext(), ++r) {
        ElementRow row;
        row.normChiuso = boolField(*rs, table, r, QStringLiteral("Norm Chiuso"));
        row.bmNa = int16Field(*rs, table, r, QStringLiteral("BMna"));
        row.bmNc = int16Field(*rs, table, r, QStringLiteral("BMnc"));
        row.clNa = int16Field(*rs, table, r, QStringLiteral("CLna"));
        row.clNc = int16Field(*rs, table, r, QStringLiteral("CLnc"));
        readCommon(*rs, table, r, QStringLiteral("Sigla contatto"), "DescP", "FormInserisciContatti", row);
        rows.push_back(row);
    }
    if (rows.empty())
        refuse(QStringLiteral("%1 holds no row").arg(table));
    return rows;
}

std::vector<ElementRow> readCoilRows(dao::Database& db, const QString& table)
{
    std::unique_ptr<dao::Recordset> rs = openCatalogue(db, table);
    std::vector<ElementRow> rows;
    for (int r = 0; !rs->EOF(); rs->MoveNext(), ++r) {
        ElementRow row;
        // The single Cod_logico field fills both clNa and clNc.
        row.clNa = row.clNc = int16Field(*rs, table, r, QStringLiteral("Cod_logico"));
        readCommon(*rs, table, r, QStringLiteral("Sigla bobina"), "DP", "FormInserisciBobine", row);
        rows.push_back(row);
    }
    if (rows.empty())
        refuse(QStringLiteral("%1 holds no row").arg(table));
    return rows;
}

QString catalogueText(int32_t n, const char* dialog)
{
    // Only numbers that fit 16 bits can be text numbers. A text that cannot be read is logged and
    // becomes empty, and an empty text also ends the list that names() builds.
    if (n >= -32768 && n <= 32767) {
        try {
            return Variabili_A::LangText(int16_t(n));
        } catch (const vb::Error& e) {
            C_File::LogLine(QStringLiteral("%1: text %2 of the catalogue: %3").arg(QLatin1String(dialog)).arg(n).arg(e.description()));
            return QString();
        }
    }
    C_File::LogLine(QStringLiteral("%1: text %2 of the catalogue: no such text number").arg(QLatin1String(dialog)).arg(n));
    return QString();
}

QString slotText(const SubRange* subRange, const std::optional<double>& value)
{
    if (!subRange)
        return QString();
    QString text = subRange->sigla;
    // The value is added only with MinMaxOn, and a missing value counts as 0: sigla T with 100
    // gives T100.
    if (subRange->minMaxOn)
        text += valueText(value.value_or(0));
    return text;
}

QString parametersAsFunction(const QStringList& slotTexts)
{
    QString s;
    for (const QString& t : slotTexts)
        s += t + QStringLiteral(" ,");
    if (s.isEmpty())
        return QString();
    // Each text is followed by " ,", and the final comma is chopped off: A1 and B2 give " ( A1 ,B2
    // )", while no texts give an empty string.
    s.chop(1);
    return QStringLiteral(" ( ") + s.trimmed() + QStringLiteral(" )");
}

QString parametersSingle(const QStringList& slotTexts)
{
    // Texts are joined with nothing between them and always wrapped: A and 1 give " ( A1 )", and
    // no texts give " (  )".
    return QStringLiteral(" ( ") + slotTexts.join(QString()).trimmed() + QStringLiteral(" )");
}

} // namespace editor
