// The value editor of the data-table window: the texts it accepts and ReadWriteDato, which
// reads a register as text in a display mode or writes a checked text to it.
#include "link/valueeditor.h"

#include "core/state.h"
#include "core/texts.h"
#include "link/commonsmrx.h"
#include "link/displayformats.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "link/portfailure.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/numeric.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace plclink {

namespace {

// ASCII only: QString's conversions know no other digits and give 0 for them.
bool isHexDigit(QChar c)
{
    const char l = c.toLatin1();
    return (l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F');
}

bool foreignDigit(QChar c)
{
    return c.isDigit() && c.unicode() >= 128;
}

// Val takes any Unicode digit but converts only ASCII ones: a full-width digit makes a decimal
// text 0. Follows Val's own scan over the blank-free text.
bool valTakesForeignDigit(const QString& s)
{
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const bool hex = s[1].toUpper() == QLatin1Char('H');
        for (qsizetype i = 2; i < s.size(); ++i) {
            const bool taken = s[i].isDigit() ? s[i].digitValue() < (hex ? 16 : 8) : hex && isHexDigit(s[i]);
            if (!taken)
                return false;
            if (foreignDigit(s[i]))
                return true;
        }
        return false;
    }
    qsizetype i = 0;
    bool foreign = false;
    bool mantissa = false;
    const auto digits = [&] {
        for (; i < s.size() && s[i].isDigit(); ++i) {
            foreign = foreign || foreignDigit(s[i]);
            mantissa = true;
        }
    };
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    digits();
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        digits();
    }
    if (mantissa && i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        digits();
    }
    return foreign;
}

// The text's value as Val reads it (ValLong for a 32-bit mode), rounded to a whole number
// within 32 bits; nullopt when it lies outside them or Val would misread the text.
std::optional<int32_t> roundedVal(const QString& text, bool longPrefixed = false)
{
    if (MisreadByVal(text))
        return std::nullopt;
    const double v = vb::RoundHalfEven(longPrefixed ? vb::ValLong(text) : vb::Val(text));
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return std::nullopt;
    return int32_t(v);
}

} // namespace

bool IsNumberText(const QString& text)
{
    // Val reads "&H"/"&O" digits only at the start: a sign before them is no number.
    static const QRegularExpression number(QStringLiteral(
        R"(^\s*(?:[+-]?\s*(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?|&[hH][0-9A-Fa-f]{1,8}|&[oO][0-7]{1,11})\s*$)"));
    return number.match(text).hasMatch();
}

std::optional<int64_t> NumberTextValue(const QString& text)
{
    const std::optional<QString> number = vb::InUsersNotation(text);
    if (!number || !IsNumberText(*number))
        return std::nullopt;
    return roundedVal(*number);
}

std::optional<int64_t> NumberTextValue32(const QString& text)
{
    const std::optional<QString> number = vb::InUsersNotation(text);
    if (!number || !IsNumberText(*number))
        return std::nullopt;
    return roundedVal(*number, true);
}

std::optional<int64_t> LeadingNumberValue(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral(R"(^(?:[+-]?(?:\d|\.\d)|&[hH][0-9A-Fa-f]|&[oO][0-7]))"));
    const std::optional<QString> number = vb::InUsersNotation(text);
    if (!number || !leading.match(vb::ValBlanksRemoved(*number)).hasMatch())
        return std::nullopt;
    return roundedVal(*number);
}

bool MisreadByVal(const QString& text)
{
    static const QRegularExpression signedPrefix(QStringLiteral(R"(^[+-]&(?:[hH][0-9A-Fa-f]|[oO][0-7]))"));
    static const QRegularExpression prefixed(QStringLiteral(R"(^&(?:[hH]([0-9A-Fa-f]+)|[oO]([0-7]+)))"));
    const QString s = vb::ValBlanksRemoved(text);
    if (signedPrefix.match(s).hasMatch() || valTakesForeignDigit(s))
        return true;
    const QRegularExpressionMatch m = prefixed.match(s);
    if (!m.hasMatch())
        return false;
    const bool hex = m.capturedLength(1) > 0;
    const QString digits = hex ? m.captured(1) : m.captured(2);
    uint64_t v = 0;
    for (QChar c : digits) {
        v = v * (hex ? 16 : 8) + uint64_t(c.isDigit() ? c.digitValue() : c.toUpper().unicode() - 'A' + 10);
        if (v > 0xFFFFFFFFull)
            return true;
    }
    return false;
}

std::optional<int32_t> RegisterTextValue(const QString& text)
{
    // A fraction rounded is another register than typed ("1.320" where the point is the
    // decimal mark would write register 1).
    const std::optional<double> reg = vb::UsersWholeNumber(text);
    if (!reg || *reg < 0 || *reg > 65535)
        return std::nullopt;
    return int32_t(*reg);
}

bool IsHexText(const QString& text)
{
    if (text.size() < 3 || text.size() > 10 || !text.startsWith(QLatin1String("0x")))
        return false;
    for (qsizetype i = 2; i < text.size(); ++i)
        if (!isHexDigit(text[i]))
            return false;
    return true;
}

int32_t HexTextValue(const QString& text)
{
    const QString digits = text.mid(2);
    const uint32_t raw = digits.toUInt(nullptr, 16);
    return digits.size() <= 4 ? int32_t(int16_t(uint16_t(raw))) : int32_t(raw);
}

uint32_t HexTextDigitsValue(const QString& text)
{
    return text.mid(2).toUInt(nullptr, 16);
}

bool IsBinaryText(const QString& text)
{
    if (text.size() < 2 || (text.back() != QLatin1Char('b') && text.back() != QLatin1Char('B')))
        return false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('1'))
            return false;
    return true;
}

int64_t BinaryTextValue(const QString& text)
{
    int64_t value = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        value = value * 2 + (text[i] == QLatin1Char('1') ? 1 : 0);
        if (value > 0xFFFFFFFFLL)
            return 0x100000000LL; // beyond every range the modes accept
    }
    return value;
}

QString HexText32(const QString& hexText)
{
    return QStringLiteral("&H") + hexText.mid(2).toUpper().rightJustified(8, QLatin1Char('0'));
}

int16_t HighWordHex(const QString& hexText32)
{
    return int16_t(uint16_t(hexText32.mid(2, 4).toUInt(nullptr, 16)));
}

int16_t LowWordHex(const QString& hexText32)
{
    return int16_t(uint16_t(hexText32.mid(6, 4).toUInt(nullptr, 16)));
}

} // namespace plclink

using plclink::DisplayMode;

namespace {

// A register box text that is no register number, a register the controller has not, or a
// 32-bit value's second register past 65535.
constexpr int16_t kRegisterOutOfRange = 2270;
// The display mode chosen writes no value (none chosen: the row's mode is not in the list).
constexpr int16_t kModeWritesNothing = 2271;

void message(int16_t text)
{
    dialogs::current().MsgBox(Variabili_A::LangText(text), dialogs::vbOKOnly);
}

bool twoRegisters(DisplayMode m)
{
    return m == DisplayMode::Signed32 || m == DisplayMode::Hex32;
}

// Every register the mode reads or writes is one of 0..65535.
bool registersExist(DisplayMode m, int32_t reg)
{
    return reg >= 0 && reg <= (twoRegisters(m) ? 65534 : 65535);
}

// A 7-segment digit takes one character and its point: more is not what the display shows.
bool fitsOneDigit(const QString& t)
{
    return t.size() <= 1 || (t.size() == 2 && t[1] == QLatin1Char('.') && t[0] != QLatin1Char('.'));
}

int charCode(QChar c)
{
    return int(uint8_t(vb::cp1252Byte(c)));
}

// The register's value as the mode shows it, read through read: empty for a mode that shows none
// (or a 32-bit value whose second register does not exist), nothing where a read failed. A word
// not read is no part of a value: half a 32-bit value would show another than the controller holds.
std::optional<QString> readValue(DisplayMode m, int32_t reg, const std::function<bool(int32_t, int16_t&)>& read)
{
    int16_t v = 0;
    switch (m) {
    case DisplayMode::Hidden:
    case DisplayMode::LowHex:
        return QString();
    default:
        break;
    }
    if (twoRegisters(m) && !registersExist(m, reg))
        return QString();
    switch (m) {
    case DisplayMode::Signed32: {
        int16_t low = 0;
        int16_t high = 0;
        if (!read(reg + 1, low) || !read(reg, high))
            return std::nullopt;
        return QString::number(int64_t(high) * 65536 + uint16_t(low));
    }
    case DisplayMode::Hex32: {
        int16_t high = 0;
        int16_t low = 0;
        if (!read(reg, high) || !read(reg + 1, low))
            return std::nullopt;
        return QStringLiteral("0x") + plclink::Hex4(high) + plclink::Hex4(low);
    }
    default:
        break;
    }
    if (!read(reg, v))
        return std::nullopt;
    switch (m) {
    case DisplayMode::Unsigned:
    case DisplayMode::Scaled:
        return QString::number(uint16_t(v));
    case DisplayMode::Signed:
        return QString::number(v);
    case DisplayMode::Binary16:
        return plclink::BinaryText(v, 16) + QLatin1Char('b');
    case DisplayMode::Hex16:
        return QStringLiteral("0x") + plclink::Hex4(v);
    case DisplayMode::TwoChars:
        return plclink::ByteChar(v, QStringLiteral("high")) + plclink::ByteChar(v, QStringLiteral("low"));
    case DisplayMode::LowChar:
    case DisplayMode::LowCharHex:
    case DisplayMode::LowCharUnsigned:
        return plclink::ByteChar(v, QStringLiteral("low"));
    case DisplayMode::HighChar:
        return plclink::ByteChar(v, QStringLiteral("high"));
    case DisplayMode::LowHexUnsigned:
        return plclink::LowByteHex(v);
    case DisplayMode::Binary8:
    case DisplayMode::Binary8Segment:
        return plclink::BinaryText(v, 8) + QLatin1Char('b');
    case DisplayMode::SegmentValue:
        return (v >= 128 ? plclink::SevenSegmentChar(int16_t(v - 128)) + QLatin1Char('.') : plclink::SevenSegmentChar(v)).trimmed();
    default:
        return QString();
    }
}

} // namespace

QString FormLeggiDatiPLC::ReadWriteDato(const QString& mode, int32_t reg, int16_t readFlag, const QString& valueText)
{
    const std::optional<DisplayMode> found = plclink::EditorDisplayMode(mode, DisplayModeNames);
    if (!found)
        return QString();
    const DisplayMode m = *found;
    // Only a controller of the project's model, detected where the port, the mode and the list
    // still point: whatever else answers there (slave 255 included) is never asked.
    const std::optional<int16_t> held = plclink::heldSlave();
    if (!held) {
        dialogs::current().MsgBox(Variabili_A::LangText(plclink::otherModelAddressed() ? 303 : 391), dialogs::vbOKOnly);
        return QString();
    }
    const int32_t slave = *held;
    const int reportsBefore = PortReports;
    const auto portReported = [&] { return PortReports != reportsBefore; };
    // Its reads and writes are one command: a port that opened for one of them and is gone at the
    // next was lost under the command, not a port that cannot be opened.
    const OneCommand command(*this);
    // A read that failed, told once with its cause after what it means (first), unless the
    // port's own report told it.
    const auto tellReadFailed = [&](int16_t first) {
        if (portReported())
            return;
        const QString why = plclink::lastFailureMessage(
            QStringLiteral("Value read"), plclink::CommonSMRXLoaded() ? plclink::CommonSMRX().ErrorText() : QString(),
            LastRequestResult);
        plclink::reportCommandFailure(0, Variabili_A::LangText(first) + QLatin1Char(' ') + why);
    };

    // The identifier is read before the first register read or written there: a value of another
    // model put behind the port since the detection is neither shown nor written over. Told here
    // when it fails, once.
    std::optional<bool> projectModelThere;
    const auto checkModelThere = [&](int16_t ifNotRead) {
        if (!projectModelThere) {
            switch (ReadModelThere(slave)) {
            case ModelThere::Project: projectModelThere = true; break;
            case ModelThere::Other:
                projectModelThere = false;
                dialogs::current().MsgBox(Variabili_A::LangText(303), dialogs::vbOKOnly);
                break;
            case ModelThere::NotRead:
                projectModelThere = false;
                tellReadFailed(ifNotRead);
                break;
            }
        }
        return *projectModelThere;
    };
    const int16_t ifIdentifierNotRead = readFlag == -1 ? plclink::kTextValueNotRead : plclink::kTextReadBeforeWriteFailed;
    // A read that met a port report ends the exchange: one report is enough.
    const auto read = [&](int32_t r, int16_t& word) {
        return !portReported() && checkModelThere(ifIdentifierNotRead) && ReadWordmbs(r, slave, word);
    };
    // A register read that failed, unless the identifier's check told why already.
    const auto tellRegisterNotRead = [&](int16_t first) {
        if (projectModelThere.value_or(true))
            tellReadFailed(first);
    };

    if (readFlag == -1) {
        const std::optional<QString> shown = readValue(m, reg, read);
        if (!shown)
            tellRegisterNotRead(plclink::kTextValueNotRead);
        return shown.value_or(QString());
    }

    // Writing: the words to send in order, or the refusal's text. Nothing is sent unless every
    // register the value takes exists: half a 32-bit value is never written.
    if (m == DisplayMode::Hidden || m == DisplayMode::LowHex)
        return QString();
    if (!registersExist(m, reg)) {
        message(kRegisterOutOfRange);
        return QString();
    }
    std::vector<std::pair<int32_t, int32_t>> words; // register, value
    int16_t refusal = 0;
    const QString& t = valueText;
    switch (m) {
    case DisplayMode::Hidden:
    case DisplayMode::LowHex:
        return QString();
    case DisplayMode::Unsigned: {
        const std::optional<int64_t> x = plclink::NumberTextValue(t);
        if (x && *x >= 0 && *x <= 65535)
            words.emplace_back(reg, int32_t(*x));
        else
            refusal = 408;
        break;
    }
    case DisplayMode::Signed: {
        const std::optional<int64_t> x = plclink::NumberTextValue(t);
        if (x && *x >= -32768 && *x <= 32767)
            words.emplace_back(reg, int32_t(*x));
        else
            refusal = 409;
        break;
    }
    case DisplayMode::Signed32: {
        const std::optional<int64_t> x = plclink::NumberTextValue32(t);
        if (!x) {
            refusal = 412;
            break;
        }
        const int64_t high = *x >= 0 ? *x / 65536 : -((-*x + 65535) / 65536);
        const int64_t low = *x - high * 65536;
        words.emplace_back(reg, int32_t(uint16_t(int16_t(high))));
        words.emplace_back(reg + 1, int32_t(low));
        break;
    }
    case DisplayMode::Binary16:
    case DisplayMode::Binary8:
    case DisplayMode::Binary8Segment: {
        // The 8-bit modes show 8 bits: a ninth would be written and never seen.
        const int64_t most = m == DisplayMode::Binary16 ? 0xFFFF : 0xFF;
        if (plclink::IsBinaryText(t) && plclink::BinaryTextValue(t) <= most)
            words.emplace_back(reg, int32_t(plclink::BinaryTextValue(t)));
        else
            refusal = 410;
        break;
    }
    case DisplayMode::Hex16:
        // Up to four digits are the word itself (0xFFFF is -1); a longer text is a 32-bit value,
        // which the word holds only when its upper digits are zeros (0xFFFF8000 is not 0x8000).
        if (plclink::IsHexText(t) && (t.size() <= 6 || plclink::HexTextDigitsValue(t) <= 0x7FFF))
            words.emplace_back(reg, plclink::HexTextValue(t));
        else
            refusal = 411;
        break;
    case DisplayMode::Hex32:
        if (plclink::IsHexText(t)) {
            const QString full = plclink::HexText32(t);
            words.emplace_back(reg + 1, int32_t(plclink::LowWordHex(full)));
            words.emplace_back(reg, int32_t(plclink::HighWordHex(full)));
        } else {
            refusal = 413;
        }
        break;
    // A character the code page lacks would travel as '?'.
    case DisplayMode::TwoChars:
        if (t.size() == 2 && vb::holdsCp1252(t))
            words.emplace_back(reg, charCode(t[0]) * 256 + charCode(t[1]));
        else
            refusal = 407;
        break;
    case DisplayMode::LowChar:
    case DisplayMode::LowCharHex:
    case DisplayMode::LowCharUnsigned:
    case DisplayMode::HighChar: {
        if (t.size() != 1 || !vb::holdsCp1252(t)) {
            refusal = 406;
            break;
        }
        int16_t word = 0;
        // The other byte is the register's own: without it nothing is written.
        if (!read(reg, word)) {
            tellRegisterNotRead(plclink::kTextReadBeforeWriteFailed);
            return QString();
        }
        const int code = charCode(t[0]);
        const uint16_t u = uint16_t(word);
        words.emplace_back(reg, m == DisplayMode::HighChar ? (code << 8) | (u & 0xFF) : (u & 0xFF00) | code);
        break;
    }
    case DisplayMode::LowHexUnsigned:
        // A value the register cannot hold is said so, neither dropped silently nor cut to its
        // low 16 bits (0xFFFF8000 is not 0x8000).
        if (plclink::IsHexText(t) && plclink::HexTextDigitsValue(t) <= 0xFFFF)
            words.emplace_back(reg, plclink::HexTextValue(t));
        else
            refusal = 411;
        break;
    case DisplayMode::SegmentValue: {
        if (!fitsOneDigit(t)) {
            dialogs::current().MsgBox(plclink::SevenSegmentMessage(), dialogs::vbOKOnly);
            return QString();
        }
        bool unknown = false;
        const int16_t code = plclink::SevenSegmentCode(t, &unknown);
        // Text 666 was shown: writing the blank code anyway would lie about the display.
        if (unknown)
            return QString();
        words.emplace_back(reg, code);
        break;
    }
    case DisplayMode::Scaled: {
        const std::optional<int64_t> x = plclink::LeadingNumberValue(t);
        if (x && *x >= -32768 && *x <= 65535)
            words.emplace_back(reg, int32_t(*x));
        else
            refusal = 2250;
        break;
    }
    }
    if (refusal != 0) {
        message(refusal);
        return QString();
    }
    // Without serial settings WriteWordModBus sends nothing: no box may blame the controller.
    if (core::project().SerialSettings.isEmpty())
        return QString();
    if (!checkModelThere(plclink::kTextReadBeforeWriteFailed))
        return QString();
    for (const auto& [r, value] : words) {
        if (WriteWordModBus(value, r, slave))
            continue;
        // The port report already told the user; any other failure is told here.
        if (!portReported())
            reportWriteFailure(int(words.size()));
        break;
    }
    return QString();
}

void FormLeggiDatiPLC::cmdWriteDato_Click()
{
    cmdQuitUserDataForm->setEnabled(false);
    const bool io = EditorIoRunning;
    EditorIoRunning = true;
    const QString mode = cmbVisual->currentText();
    const std::optional<DisplayMode> m = plclink::EditorDisplayMode(mode, DisplayModeNames);
    const std::optional<int32_t> reg = plclink::RegisterTextValue(txtIdWord->text());
    // A row whose mode the list lacks ("Scaled value") opens with no mode chosen, and Hidden
    // writes nothing: a press must not pass for a write.
    if (!m || *m == DisplayMode::Hidden)
        message(kModeWritesNothing);
    else if (!reg)
        message(kRegisterOutOfRange);
    else
        ReadWriteDato(mode, *reg, 0, txtbox1->text());
    EditorIoRunning = io;
    cmdQuitUserDataForm->setEnabled(true);
}

void FormLeggiDatiPLC::reportWriteFailure(int total)
{
    // The master's own words are English whatever the interface's language: the log has them.
    const QString why = plclink::lastFailureMessage(
        QStringLiteral("Value write"), plclink::CommonSMRXLoaded() ? plclink::CommonSMRX().ErrorText() : QString(),
        LastRequestResult);
    plclink::reportCommandFailure(total, comm::exchange::failedBy(comm::LinkFailure::LineLost)
                                             ? why
                                             : Variabili_A::LangText(2220) + QLatin1Char(' ') + why);
    // The box said the line was lost: the window goes off line with it rather than say so again,
    // as nothing changed, at its next refresh.
    if (comm::exchange::failedBy(comm::LinkFailure::LineLost) && !OfflineFlag)
        SetOffLine();
}
