#include "platform/vb/runtime.h"

#include <QCoreApplication>

namespace vb {
namespace {
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QDateTime Now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setNowForTests(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace vb
