#pragma once
// Number texts through a format pattern as the programs write them: "0" and "#" digit places,
// "." the decimal point, "," grouping, anything else literal; the locale's separators; halves
// round away from zero on the decimal digits ("##0.00", "##0.0", "###0").
#include <QLocale>
#include <QString>

namespace vb {

QString Format(double value, const QString& pattern, const QLocale& locale = QLocale());

} // namespace vb
