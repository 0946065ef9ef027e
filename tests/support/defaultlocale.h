#pragma once
// The locale the program takes the user's number notation from (QLocale()), set for one test
// whatever LANG it runs under, and given back afterwards.
#include <QLocale>

namespace testsupport {

class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(kept_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale kept_;
};

} // namespace testsupport
