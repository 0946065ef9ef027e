// Test entry point: one QApplication for the whole program, offscreen unless told otherwise.
// A call on a window interface nobody installed fails the test that made it.
#include "platform/vb/programstate.h"
#include "tests/support/programtest.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace testsupport {

void resetProgram()
{
    vb::resetProgramState();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vb::setMissingInterfaceHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
