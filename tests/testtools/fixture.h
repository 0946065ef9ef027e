#pragma once
// A fresh test program with the MT560's table, scripted dialogs, an end of program that only
// records, and the English number format unless a case asks for another.
#include "platform/shell/paths.h"
#include "testtools/frame/formmain.h"
#include "testtools/frame/formtara.h"
#include "testtools/models/models.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QGroupBox>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

namespace testtoolstest {

// The port the simulated controllers answer on: COM3.
constexpr int kPort = 3;

// Shows the window, grabs it and saves the picture under build/tests/screenshots; a null image
// when it cannot be saved.
inline QImage screenshot(QWidget& window, const char* file)
{
    window.show();
    const QImage shot = window.grab().toImage();
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder) || !shot.save(QDir(folder).filePath(QString::fromLatin1(file))))
        return QImage();
    return shot;
}

// A picture installed beside the programs, and the one a calibration window shows, alike in format
// so that they compare pixel by pixel; null when the file is missing.
inline QImage installedPicture(const char* name)
{
    return QImage(QDir(testsupport::installedFileInc()).filePath(QString::fromLatin1(name))).convertToFormat(QImage::Format_RGB888);
}

inline QImage pictureOf(const FormTara& form)
{
    return form.ImageDip->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
}

// The encoder counts the monitor window shows.
inline QString enc1(FormMain& f)
{
    return f.ValoreENC1->text();
}
inline QString enc2(FormMain& f)
{
    return f.ValoreENC2->text();
}

class TestProgram : public testsupport::ProgramTest {
protected:
    TestProgram()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        testtools::setMonitorModel(testtools::mt560MonitorModel());
        testtools::setEndProgramForTests([this] { ++programEnds; });
    }
    ~TestProgram() override { QLocale::setDefault(QLocale::c()); }

    // Loads the window as the program starts with this command line.
    FormMain& load(const QString& commandLine, testtools::RegisterLink* link = nullptr)
    {
        testtools::frameState().CommandLine = commandLine;
        FormMain::setLinkForTests(link);
        return FormMain::Load();
    }

    static testtools::FrameState& state() { return testtools::frameState(); }

    dialogs::ScopedScriptedDialogs scripted;
    int programEnds = 0;
};

// The same with the MT560's calibration table, the program's folder being the installed FileInc/
// with its DIP pictures.
class CalibrationProgram : public TestProgram {
protected:
    CalibrationProgram()
    {
        testtools::setCalibrationModel(testtools::mt560CalibrationModel());
        shell::setExeDirForTests(testsupport::installedFileInc());
    }
    ~CalibrationProgram() override
    {
        forms::setModalHookForTests({});
        shell::setExeDirForTests(QString());
    }

    // The status colour of a point button; an invalid colour for the plain button face.
    static QColor colourOf(const testtools::ColourButton* b) { return b->BackColor().value_or(QColor()); }
};

} // namespace testtoolstest
