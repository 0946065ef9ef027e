#pragma once
// An environment variable set (or unset) for one test and given back afterwards.
#include <QByteArray>
#include <QString>
#include <optional>

namespace testsupport {

class ScopedEnv {
public:
    // nullopt: the variable is unset for the test.
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~ScopedEnv() { had_ ? (void)qputenv(name_, old_) : (void)qunsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace testsupport
