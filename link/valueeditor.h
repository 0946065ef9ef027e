#pragma once
// The texts the value editor accepts for a register: number, hexadecimal and binary texts and
// the 8-digit form of a 32-bit hexadecimal value split into its two words.
#include <QString>
#include <cstdint>
#include <optional>

namespace plclink {

// A number as a whole: sign, digits, decimal part and exponent, or "&H"/"&O" digits (no sign
// before them), with blanks around.
bool IsNumberText(const QString& text);
// The value of a number text in the user's notation (vb::InUsersNotation: "1,5" is 1.5 where the
// comma is the decimal mark, and the point counts too), rounded half to even; none when it is no
// number, can be read two ways ("1,5,0", "1.234,5", "1'234", "1.234" where the decimal mark is
// the comma) or is too large for 32 bits.
std::optional<int64_t> NumberTextValue(const QString& text);
// As NumberTextValue for a 32-bit value: "&H"/"&O" digits are the 32-bit number they spell
// ("&HFFFF" is 65535 here, -1 there).
std::optional<int64_t> NumberTextValue32(const QString& text);
// The number vb::Val reads at the start of the text (after blanks), the user's decimal
// separator counting as the point, rounded half to even; none when the text begins with no
// number, Val would misread it or it lies beyond 32 bits, and none where that number can be read
// two ways ("1.234,5 bar", "1,5,0", "1'234 bar").
std::optional<int64_t> LeadingNumberValue(const QString& text);
// vb::Val would read another number than the text begins with: a sign before "&H"/"&O" digits
// (Val reads 0), such digits past 32 bits (Val keeps their low 32 bits), or a digit that is
// not ASCII among those it reads.
bool MisreadByVal(const QString& text);
// The register number a box holds: the whole text as a whole number (vb::UsersWholeNumber);
// none for a fraction, any other text or outside 0..65535.
std::optional<int32_t> RegisterTextValue(const QString& text);

// "0x" then 1 to 8 hexadecimal digits; up to 4 digits the value is the 16-bit two's
// complement word, 5 to 8 digits the 32-bit one.
bool IsHexText(const QString& text);
int32_t HexTextValue(const QString& text);
// The digits of a hex text read as an unsigned number, whatever their count.
uint32_t HexTextDigitsValue(const QString& text);
// "0"/"1" digits then "b" or "B"; the digits read as binary (0 for more than 31 digits' worth).
bool IsBinaryText(const QString& text);
int64_t BinaryTextValue(const QString& text);
// "0x1A" as "&H0000001A"; the high and low words of that form as 16-bit two's complement.
QString HexText32(const QString& hexText);
int16_t HighWordHex(const QString& hexText32);
int16_t LowWordHex(const QString& hexText32);

} // namespace plclink
