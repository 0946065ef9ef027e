/*
 * Builds and reads the one shared sheet (core::sheet()) from words, so a test can draw a ladder as
 * text. putCell splits a word such as "NA:I4" into a kind, looked up in kKindWords, and a code,
 * then derives the operand number and type index from the code. rowWords runs the other way,
 * turning a row back into words that putRow accepts. The other helpers each set one text or
 * parameter field, and SheetColours::apply copies colours into core::settings(); all of them write
 * global state.
 */
#include "tests/support/sheetgrid.h"

#include "core/sheet.h"
#include "core/state.h"

#include <QRegularExpression>
#include <stdexcept>

namespace testsupport {

namespace {
struct KindWord {
    int16_t kind;
    const char* word;
};
// Searched linearly in both directions, so in each direction the first matching entry wins.
constexpr KindWord kKindWords[] = {
    {core::BLANK, "_"},       {core::VCC, "VCC"},       {core::NA, "NA"},         {core::NC, "NC"},
    {core::WIRE, "WIRE"},     {core::BOB, "BOB"},       {core::NODO, "NODO"},     {core::NODOV, "NODOV"},
    {core::WIREV, "WIREV"},   {core::CURVA1, "CURVA1"}, {core::CURVA2, "CURVA2"}, {core::SEPA, "SEPA"},
    {core::NODOVD, "NODOVD"}, {core::IFF, "IFF"},       {core::NOTT, "NOTT"},     {core::NAP, "NAP"},
    {core::NAN_, "NAN"},
};

// An unknown word throws, so a typo in a test row fails the test instead of writing a kind the
// sheet does not know.
int16_t kindOf(const QString& word)
{
    for (const KindWord& k : kKindWords)
        if (word == QLatin1String(k.word))
            return k.kind;
    throw std::runtime_error("unknown cell kind " + word.toStdString());
}

// A kind missing from the table comes back as "#" plus its number, for example 99 gives "#99", so
// rowWords still shows it.
QString wordOf(int16_t kind)
{
    for (const KindWord& k : kKindWords)
        if (kind == k.kind)
            return QString::fromLatin1(k.word);
    return QStringLiteral("#%1").arg(kind);
}
} // namespace

void putCell(int row, int col, const QString& word)
{
    core::Sheet& s = core::sheet();
    // section(':', 1) keeps everything after the first colon, so "IFF:A:B" gives kind "IFF" and
    // code "A:B", and "WIRE" gives an empty code.
    const QString kind = word.section(QLatin1Char(':'), 0, 0);
    const QString code = word.section(QLatin1Char(':'), 1);
    s.IndiceBitMapCella_RC(row, col) = kindOf(kind);
    s.TestoFunzioneLogicaEnumero_RC(row, col) = code;
    // The operand number is the code's trailing digits minus one: "I4" gives 3, "Q10" gives 9, and
    // "IF" (no digits) gives 0.
    static const QRegularExpression kDigits(QStringLiteral("(\\d+)$"));
    const auto m = kDigits.match(code);
    s.NumeroFunzioneLogicaCella_RC(row, col) = m.hasMatch() ? int16_t(m.captured(1).toInt() - 1) : int16_t(0);
    s.IndiceTipoFunzioneLogicaCella_RC(row, col) = code.isEmpty() ? int16_t(-1) : int16_t(0);
    // Every parameter slot's identifier is reset to -1, clearing parameters left by an earlier
    // cell.
    for (int slot = 0; slot < core::ParamSlots; ++slot)
        s.AuxALParametro_NRC0(slot, row, col) = -1;
}

void putRow(int row, const QString& words)
{
    // SkipEmptyParts keeps repeated blanks from making blank cells; columns past the last word are
    // left as they were.
    const QStringList list = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int c = 0; c < list.size(); ++c)
        putCell(row, c, list[c]);
}

QString rowWords(int row)
{
    const core::Sheet& s = core::sheet();
    QStringList cells;
    for (int c = 0; c < core::SheetColumns; ++c) {
        QString word = wordOf(s.IndiceBitMapCella_RC(row, c));
        const QString code = s.TestoFunzioneLogicaEnumero_RC(row, c).trimmed();
        // Separator cells are written without their code text.
        if (!code.isEmpty() && s.IndiceBitMapCella_RC(row, c) != core::SEPA)
            word += QLatin1Char(':') + code;
        cells << word;
    }
    // Dropping trailing blank cells lets "VCC NA:I4" come back exactly as putRow took it.
    while (!cells.isEmpty() && cells.last() == QLatin1String("_"))
        cells.removeLast();
    return cells.join(QLatin1Char(' '));
}

void putParam(int row, int col, int slot, int16_t id, int16_t subRange, int32_t value)
{
    core::Sheet& s = core::sheet();
    s.AuxALParametro_NRC0(slot, row, col) = id;
    s.TipoParametro_NRC0(slot, row, col) = subRange;
    s.ValoreParametro_NRC0(slot, row, col) = value;
}

void putComment(int row, int col, const QString& comment)
{
    core::sheet().TestoDescrizioneCella_RC(row, col) = comment;
}

void putLongComment(int row, int col, const QString& text)
{
    // The first 64 characters go to the comment field and the rest to the code field: a
    // 100-character text is split 64 and 36.
    putComment(row, col, text.left(64));
    core::sheet().TestoFunzioneLogicaEnumero_RC(row, col) = text.mid(64);
}

void putSeparator(int row, const QString& title)
{
    for (int c = 0; c < core::SheetColumns; ++c)
        core::sheet().IndiceBitMapCella_RC(row, c) = core::SEPA;
    putComment(row, 0, title);
}

void putParameterText(int row, int col, const QString& text)
{
    core::sheet().TestoParametriFunzioneLogica_RC(row, col) = text;
}

void putSymbolicName(int row, int col, const QString& name)
{
    core::sheet().TestoNomeFunzione_RC(row, col) = name;
}

void putParameterNames(int row, int col, const QStringList& texts)
{
    for (int k = 0; k < texts.size(); ++k)
        core::sheet().TestoNomeParametro_NRC(k, row, col) = texts[k];
}

// The five colours stay in the global settings until something overwrites them.
void SheetColours::apply() const
{
    core::Settings& s = core::settings();
    s.SheetBackColor = back;
    s.FunctionColor = function;
    s.DescriptionColor = description;
    s.BookmarkColor = bookmark;
    s.AreaTitleColor = areaTitle;
}

} // namespace testsupport
