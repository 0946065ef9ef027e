#pragma once
// The downloader's window in a test: its program folder in a scratch folder, scripted boxes, a
// loader that only counts its openings, and exported files made to measure.
#include "platform/comm/lxbinformat.h"
#include "platform/shell/paths.h"
#include "quentor/fileprocessing.h"
#include "quentor/formmain.h"
#include "quentor/modulo1.h"
#include "quentor/texts.h"
#include "tests/support/programtest.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <functional>

namespace quentortest {

// Runs the program's event loop, as main() does, with start run from inside it; the exit code
// the loop ended with, or -1 when it was still running after 20 s (then ended from here).
inline int runProgramLoop(const std::function<void()>& start)
{
    QTimer::singleShot(0, start);
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    stillRunning.start(20000);
    return QCoreApplication::exec();
}

inline QByteArray bigEndian(uint32_t v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// An exported file for identifier id: an image of imageSize bytes of a running pattern whose
// program region at `at` declares length l, then the trailer.
inline QByteArray exportedFile(uint8_t id, uint8_t speed, qsizetype imageSize, qsizetype at, uint32_t l)
{
    QByteArray image(imageSize, '\0');
    for (qsizetype i = 0; i < imageSize; ++i)
        image[i] = char((i * 7 + i / 251) % 253);
    if (at + 4 <= imageSize)
        image.replace(at, 4, bigEndian(l));
    return image + lxbin::trailerBytes({id, speed});
}

// Files that pass, one per kind of split.
inline QByteArray controllerFile(uint8_t id = 2, uint8_t speed = 11)
{
    return exportedFile(id, speed, 0x10000, lxbin::kProgramAtController, 0x800);
}
inline QByteArray mt640File()
{
    return exportedFile(40, 8, 0x1F000 + 0x3000, lxbin::kProgramAtPanel, 0x2000);
}
inline QByteArray mt560File(qsizetype fpga = 0x400)
{
    return exportedFile(41, 8, lxbin::kLogicAtMT560 + fpga, lxbin::kProgramAtPanel, 0x3000);
}

class WindowTest : public testsupport::ProgramTest {
protected:
    WindowTest()
    {
        program = dir.file(QStringLiteral("program"));
        QDir().mkpath(program);
        shell::setExeDirForTests(program);
        quentor::FormMain::setLoaderOpener([this] { ++loaderOpened; });
    }
    ~WindowTest() override { shell::setExeDirForTests(QString()); }

    // A fresh program for the next case of a table, in the same program folder.
    void freshProgram()
    {
        testsupport::resetProgram();
        shell::setExeDirForTests(program);
        loaderOpened = 0;
    }

    quentor::FormMain& load(const QString& commandLine = QString())
    {
        quentor::FormMain::setCommandLine(commandLine);
        quentor::FormMain& form = quentor::FormMain::Load();
        quentor::FormMain::setLoaderOpener([this] { ++loaderOpened; });
        return form;
    }

    QString put(const QString& name, const QByteArray& bytes) const
    {
        dir.write(name, bytes);
        return dir.file(name);
    }

    // The file processed as the open-file button does, the box it shows answered.
    void process(quentor::FormMain& form, const QString& name, const QByteArray& bytes)
    {
        const QString path = put(name, bytes);
        dialogs->answerFile(path);
        form.TastoApriFile_Click();
    }

    QByteArray image(const char* name) const
    {
        QFile f(QDir(program).filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

    // The window as shown, saved under name: the whole window, drawn (not of one colour).
    static void screenshot(QWidget& window, const QString& name)
    {
        const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        const QImage shot = window.grab().toImage();
        EXPECT_EQ(shot.size(), window.size() * window.devicePixelRatio());
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; y += 4)
            for (int x = 0; x < shot.width() && !drawn; x += 4)
                drawn = shot.pixel(x, y) != shot.pixel(0, 0);
        EXPECT_TRUE(drawn) << name.toStdString();
        ASSERT_TRUE(shot.save(QDir(folder).filePath(name)));
    }

    testsupport::TempDir dir;
    QString program;
    dialogs::ScopedScriptedDialogs dialogs;
    int loaderOpened = 0;
};

} // namespace quentortest
