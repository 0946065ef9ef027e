/*
 * Keeps two program-wide settings behind free functions: a flag that makes DoEvents leave user
 * input queued, and an optional clock function that Now calls in place of the system time.
 */
#include "platform/vb/runtime.h"

#include "platform/vb/programstate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace vb {
namespace {
struct FixedClock {
    std::function<QDateTime()> now;
};
std::function<QDateTime()>& clock()
{
    return programWide<FixedClock>(ResetStage::Platform).now;
}
} // namespace

namespace {
bool& inputHeld()
{
    static bool held = false;
    return held;
}
} // namespace

void setUserInputHeld(bool held)
{
    inputHeld() = held;
}

bool userInputHeld()
{
    return inputHeld();
}

void DoEvents()
{
    // Without an application object there is no event loop to run, so the call does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(inputHeld() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

QString LongTimeText(const QTime& time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removes each run of 't' letters with the spaces before it, e.g. "HH:mm:ss t" becomes
    // "HH:mm:ss".
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return QLocale::system().toString(time, format.trimmed());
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
