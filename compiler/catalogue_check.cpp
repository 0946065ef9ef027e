#include "compiler/catalogue_check.h"
#include "compiler/messages.h"

#include "core/model_rules.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"

#include <cmath>

namespace B_Compiler {
namespace {

const QString kCatalogueSource = QStringLiteral("CheckConnections");

// A catalogue the element dialogs refuse to read gives the compile nothing to hold cells against.
[[noreturn]] void refuseCatalogue(const QString& table, int row, const char* field, const QString& why)
{
    vb::raise(vb::ErrInvalidCall, kCatalogueSource,
              QStringLiteral("%1, row %2, field \"%3\": %4").arg(table).arg(row + 1).arg(QLatin1String(field), why));
}

int64_t catalogueWhole(const dao::Recordset& rs, const QString& table, int row, const char* field)
{
    const QVariant v = rs.Field(QLatin1String(field));
    bool ok = false;
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 2147483648.0)
        refuseCatalogue(table, row, field, QStringLiteral("no whole number"));
    return int64_t(d);
}

bool catalogueYesNo(const dao::Recordset& rs, const QString& table, int row, const char* field)
{
    const std::optional<bool> b = core::yesNoField(rs.Field(QLatin1String(field)));
    if (!b)
        refuseCatalogue(table, row, field, QStringLiteral("no yes/no value"));
    return *b;
}

QString catalogueText(const dao::Recordset& rs, const QString& table, int row, const char* field)
{
    const QVariant v = rs.Field(QLatin1String(field));
    if (v.isNull())
        refuseCatalogue(table, row, field, QStringLiteral("empty"));
    return v.toString();
}

// The rows of a contacts or coils table, in the order the dialogs read them.
std::vector<ElementCatalogue::Element> readElementTable(dao::Database& db, const QString& table, bool coils)
{
    if (!dao::IsPlainTableName(table))
        vb::raise(vb::ErrInvalidCall, kCatalogueSource, QStringLiteral("\"%1\" is not a plain table name").arg(table));
    const std::unique_ptr<dao::Recordset> rs =
        db.OpenQuery(QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC;").arg(dao::Database::QuoteIdentifier(table)));
    std::vector<ElementCatalogue::Element> rows;
    for (int r = 0; !rs->EOF(); rs->MoveNext(), ++r) {
        ElementCatalogue::Element e;
        e.sigla = catalogueText(*rs, table, r, coils ? "Sigla bobina" : "Sigla contatto");
        if (coils) {
            e.kindNa = e.kindNc = core::BOB;
        } else {
            e.kindNa = int(catalogueWhole(*rs, table, r, "BMna"));
            e.kindNc = int(catalogueWhole(*rs, table, r, "BMnc"));
        }
        e.minMaxOn = catalogueYesNo(*rs, table, r, "MinMaxOn");
        if (e.minMaxOn) {
            e.minimo = int(catalogueWhole(*rs, table, r, "Minimo"));
            e.massimo = int(catalogueWhole(*rs, table, r, "Massimo"));
        }
        static const char* const kIdp[4] = {"IDP1", "IDP2", "IDP3", "IDP4"};
        for (int n = 0; n < 4; ++n)
            e.idp[n] = int(catalogueWhole(*rs, table, r, kIdp[n]));
        // An empty field disables the kind, as the coil dialog reads it.
        if (coils)
            e.enabled = core::yesNoField(rs->Field(QStringLiteral("Abilitato"))).value_or(false);
        rows.push_back(e);
    }
    return rows;
}

// The protocols of the model's ports by the coil position each enables, in port and stored
// order, as the model dialog lists them; only what a stop names is taken from them.
std::map<int, QStringList> readCoilProtocols(dao::Database& db)
{
    const QString& plcType = core::settings().PlcType;
    const std::unique_ptr<dao::Recordset> model =
        db.OpenQuery(QStringLiteral("SELECT * FROM PLC_Supportati WHERE NomeDIRPlc = ?"), {plcType});
    if (model->EOF())
        vb::raise(vb::ErrInvalidCall, kCatalogueSource, QStringLiteral("PLC_Supportati has no model \"%1\"").arg(plcType));
    QStringList tables;
    for (int n = 1; n <= 3; ++n) {
        const std::optional<bool> offered = core::yesNoField(model->Field(QStringLiteral("Ser%1Abilitata").arg(n)));
        if (offered && *offered)
            tables << model->Field(QStringLiteral("Nome Tabella Protocolli SER%1").arg(n)).toString();
    }
    std::map<int, QStringList> protocols;
    for (const QString& table : tables) {
        if (!dao::IsPlainTableName(table))
            vb::raise(vb::ErrInvalidCall, kCatalogueSource, QStringLiteral("\"%1\" is not a plain table name").arg(table));
        for (const std::unique_ptr<dao::Recordset> rs = db.OpenTable(table); !rs->EOF(); rs->MoveNext()) {
            const QString type = rs->Field(QStringLiteral("TipoProtocollo")).toString();
            // A port given an unnamed protocol counts as one without a protocol.
            if (type.isEmpty())
                continue;
            QStringList& names = protocols[core::coilPositionOf(rs->Field(QStringLiteral("ID_Bobina_Da_Abilitare")).toString())];
            if (!names.contains(type))
                names << type;
        }
    }
    return protocols;
}

QString rangeText(int64_t low, int64_t high)
{
    return QStringLiteral(" (%1..%2)").arg(low).arg(high);
}

bool asciiDigitAt(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
}

bool partEnd(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')');
}

// A slot the generation reads: its sub-range and the value it compiles.
struct ReadSlot {
    const ElementCatalogue::SubRange* sub;
    int32_t value;
};

// The first part of the parameter text that does not show what its slot compiles, as the sheet
// shows it (the word around it); nullopt when the text shows every slot the generation reads, in
// slot order, each value as the one whole number the slot holds, and nothing else. An older
// project's file kept each value as a floating number beside the text written then, and the
// open rounds the value; a hand-made file may hold any text over any value. Either way the
// controller would run a number the sheet does not show. A part is the slot's sub-range text,
// then, for a sub-range with a value, an optional sign and ASCII digits; it ends at a blank, a
// bracket, a separating comma or where the next slot's sub-range is written straight after it
// (the bit number of "VW1.5", the "==" of "VW1==K5"). Blanks, commas and brackets separate parts.
std::optional<QString> partNotShowingItsSlot(QStringView text, const std::vector<ReadSlot>& read)
{
    const auto separator = [](QChar c) { return partEnd(c) || c == QLatin1Char(','); };
    qsizetype at = 0;
    const auto skipSeparators = [&] {
        while (at < text.size() && separator(text[at]))
            ++at;
    };
    // The word around `from` as the sheet shows it; the whole text where nothing stands there.
    const auto shownAt = [&](qsizetype from) {
        qsizetype to = from;
        while (from > 0 && !separator(text[from - 1]))
            --from;
        while (to < text.size() && !partEnd(text[to]))
            ++to;
        return to > from ? text.mid(from, to - from).toString() : text.trimmed().toString();
    };
    for (size_t k = 0; k < read.size(); ++k) {
        const ElementCatalogue::SubRange& sub = *read[k].sub;
        skipSeparators();
        const qsizetype part = at;
        if (!text.mid(at).startsWith(sub.sigla))
            return shownAt(part);
        at += sub.sigla.size();
        bool digits = false;
        int64_t shown = 0;
        if (sub.minMaxOn) {
            while (at < text.size() && text[at] == QLatin1Char(' '))
                ++at;
            const bool negative = at < text.size() && text[at] == QLatin1Char('-');
            if (negative || (at < text.size() && text[at] == QLatin1Char('+')))
                ++at;
            for (; asciiDigitAt(text, at); ++at) {
                digits = true;
                // Past the 32-bit range every further digit keeps it past.
                if (shown <= int64_t(1) << 32)
                    shown = shown * 10 + (text[at].unicode() - u'0');
            }
            if (negative)
                shown = -shown;
        }
        const QString next = k + 1 < read.size() ? read[k + 1].sub->sigla : QString();
        const bool ends = at >= text.size() || partEnd(text[at]) || (text[at] == QLatin1Char(',') && !asciiDigitAt(text, at + 1))
            || (!next.isEmpty() && text.mid(at).startsWith(next));
        if (!ends || (sub.minMaxOn && (!digits || shown != read[k].value)))
            return shownAt(part);
    }
    skipSeparators();
    if (at < text.size())
        return shownAt(at);
    return std::nullopt;
}

// The code text shows the operand number the cell compiles: the type's code, then that number in
// ASCII digits, blanks aside (the generation reads the code without them, and the dialogs write
// the code and the number straight after it). A hand-made file may hold any text over any number.
bool showsOperandNumber(QStringView written, const QString& sigla, int number)
{
    QString packed;
    for (const QChar ch : written)
        if (ch != QLatin1Char(' '))
            packed += ch;
    if (!packed.startsWith(sigla) || packed.size() == sigla.size())
        return false;
    int64_t shown = 0;
    for (qsizetype i = sigla.size(); i < packed.size(); ++i) {
        if (!asciiDigitAt(packed, i))
            return false;
        if (shown <= int64_t(1) << 32)
            shown = shown * 10 + (packed[i].unicode() - u'0');
    }
    return shown == number;
}

} // namespace

std::optional<ElementCatalogue> ElementCatalogue::ofModel()
{
    core::ModelState& m = core::model();
    if (!m.VarDatabase || !m.ParamRecordset)
        return std::nullopt;
    ElementCatalogue cat;
    cat.contacts_ = readElementTable(*m.VarDatabase, m.ContactsTableName, false);
    cat.coils_ = readElementTable(*m.VarDatabase, m.CoilsTableName, true);
    cat.coilProtocols_ = readCoilProtocols(*m.VarDatabase);

    // The parameter table is read through the model's recordset, from its first row, as the
    // dialogs read it; the first row of an identifier and sub-range counts.
    dao::Recordset& rs = *m.ParamRecordset;
    const QString table = QStringLiteral("parameter table");
    if (!(rs.BOF() && rs.EOF())) {
        rs.MoveFirst();
        for (int r = 0; !rs.EOF(); rs.MoveNext(), ++r) {
            const int id = int(catalogueWhole(rs, table, r, "ID"));
            const int sub = int(catalogueWhole(rs, table, r, "ID sottorange"));
            SubRange s;
            s.sigla = catalogueText(rs, table, r, "Sigla");
            s.minMaxOn = catalogueYesNo(rs, table, r, "MinMaxOn");
            if (s.minMaxOn) {
                s.minimo = catalogueWhole(rs, table, r, "Minimo");
                s.massimo = catalogueWhole(rs, table, r, "Massimo");
            }
            cat.params_.emplace(std::make_pair(id, sub), s);
        }
    }
    return cat;
}

std::optional<CellFault> ElementCatalogue::check(const core::Sheet& s, int row, int col) const
{
    const int16_t kind = s.IndiceBitMapCella_RC(row, col);
    if (kind != core::NA && kind != core::NC && kind != core::IFF && kind != core::BOB)
        return std::nullopt;
    const QStringView written = s.TestoFunzioneLogicaEnumero_RC(row, col).trimmedView();
    // A placed element shows "?" until its dialog has given it a type; the type code it keeps
    // may be an earlier element's. It stops as an element without a chosen type does.
    if (written == u"?")
        return CellFault{859, QString(), true};

    // The code as the generation reads it: without its digits and blanks.
    char16_t buffer[vb::FixedString<16>::length()];
    qsizetype length = 0;
    bool digits = false;
    for (const QChar ch : written) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits = true;
        else if (ch != QLatin1Char(' '))
            buffer[length++] = ch.unicode();
    }
    const QStringView code(buffer, length);
    const Element* e = nullptr;
    for (const Element& candidate : kind == core::BOB ? coils_ : contacts_) {
        if (candidate.sigla == code && (kind == candidate.kindNa || kind == candidate.kindNc)) {
            e = &candidate;
            break;
        }
    }
    auto unknownCode = [&] { return CellFault{TextUnknownCode, QLatin1Char('"') + written.toString() + QLatin1Char('"')}; };
    if (!e)
        return unknownCode();
    // With parameters a digit in the code puts the operand number before them in the call; the
    // dialogs write one exactly for the types that take an operand number.
    const bool hasParameters = s.AuxALParametro_NRC0(0, row, col) != -1;
    if (hasParameters && digits != e->minMaxOn)
        return unknownCode();

    // A kind the catalogue disables is one the coil dialog offers only while a port's protocol
    // enables it; the stop names the protocols that would.
    if (kind == core::BOB && !e->enabled) {
        const int position = int(e - coils_.data());
        if (!core::portProtocolEnablesCoil(position)) {
            QString detail = written.toString();
            if (const auto it = coilProtocols_.find(position); it != coilProtocols_.end())
                detail += QStringLiteral(" (") + it->second.join(QStringLiteral(", ")) + QLatin1Char(')');
            return CellFault{TextCoilProtocol, detail};
        }
    }

    if (e->minMaxOn) {
        const int number = s.NumeroFunzioneLogicaCella_RC(row, col) + 1;
        if (!showsOperandNumber(written, e->sigla, number))
            return CellFault{TextValueNotShown, written.toString()};
        if (number < e->minimo || number > e->massimo)
            return CellFault{TextOperandRange, e->sigla + QString::number(number) + rangeText(e->minimo, e->massimo)};
    }

    // The slots the generation reads, up to the first empty one, against the type's slots:
    // identifier (plus 100 for a sub-range without value), sub-range and value.
    std::vector<ReadSlot> readSlots;
    for (int k = 0; k < core::ParamSlots; ++k) {
        const int id = s.AuxALParametro_NRC0(k, row, col);
        const int wanted = e->idp[k];
        auto slotFault = [k] { return CellFault{TextParameters, QString::number(k + 1)}; };
        if (id == -1) {
            if (wanted != -1)
                return slotFault();
            break;
        }
        const int base = id >= 100 ? id - 100 : id;
        const auto it = params_.find({base, s.TipoParametro_NRC0(k, row, col)});
        if (wanted == -1 || base != wanted || it == params_.end() || (id < 100) != it->second.minMaxOn)
            return slotFault();
        const SubRange& sub = it->second;
        const int32_t value = s.ValoreParametro_NRC0(k, row, col);
        if (sub.minMaxOn && (value < sub.minimo || value > sub.massimo))
            return CellFault{TextParameterRange, sub.sigla + QString::number(value) + rangeText(sub.minimo, sub.massimo)};
        readSlots.push_back({&sub, value});
    }
    if (const std::optional<QString> shown = partNotShowingItsSlot(s.TestoParametriFunzioneLogica_RC(row, col).str(), readSlots))
        return CellFault{TextValueNotShown, *shown};
    return std::nullopt;
}

} // namespace B_Compiler
