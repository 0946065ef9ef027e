#pragma once
// Number texts and readings of the box, independent of the C and Qt locales unless said so.
#include <QColor>
#include <QString>
#include <QtGlobal>

namespace ostrel {

// At most 15 significant digits, written out in full (never an exponent, so that the reading
// takes back what the box shows), a leading minus, the point as decimal separator: "0.5".
QString displayText(double x);
// As the display text, with a blank in front of zero and positive numbers and no zero before
// the point: " 1000", "-1000", " .5".
QString signText(double x);
// L(x), the length of the sign text.
int signLength(double x);
// Blanks skipped anywhere, an optional sign, digits with at most one decimal separator, the
// point or the comma, whatever the locale; reading stops at the first character that cannot go
// on. No number reads as 0; beyond the double range, the largest double of that sign.
double readNumber(const QString& text);
// The whole text, blanks around it aside, is a signed number with one decimal separator: the
// point, the comma or the locale's own.
bool isNumeric(const QString& text);

// OLE colours: &HBBGGRR, or a system colour 0x800000nn taken from the application palette.
QColor colorFromOle(quint32 ole);
quint32 oleFromColor(const QColor& color);

} // namespace ostrel
