#include "platform/shell/paths.h"
#include "platform/shell/standin_settings.h"
#include "platform/shell/system.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::TempDir;

using testsupport::ScopedEnv;

TEST(Paths, WindowsPathsFindEntriesWhateverTheirCase)
{
    TempDir dir;
    dir.write(QStringLiteral("FileInc/Ladrix.ini"), QByteArray("x"));
    dir.write(QStringLiteral("Vostek/KR310/ladder.c"), QByteArray("x"));
    ScopedEnv root("LADRIX40_ROOT", dir.path());

    struct Case { QString in; QString expected; };
    const Case cases[] = {
        {QStringLiteral("c:\\Ladrix40\\vostek\\kr310\\Ladder.C"), dir.file(QStringLiteral("Vostek/KR310/ladder.c"))},
        {QStringLiteral("C:\\LADRIX40\\Vostek\\KR310\\Ladder.bin"), dir.file(QStringLiteral("Vostek/KR310/Ladder.bin"))}, // not there yet: kept as given
        {QStringLiteral("c:\\Ladrix40"), dir.path()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::resolvePath(c.in), c.expected) << c.in.toStdString();

    EXPECT_EQ(shell::joinPath(dir.path(), QStringLiteral("fileinc\\ladrix.ini")), dir.file(QStringLiteral("FileInc/Ladrix.ini")));
    // A folder whose name merely starts like the root is not the root.
    EXPECT_EQ(shell::resolvePath(QStringLiteral("c:\\Ladrix40x\\a")), QStringLiteral("c:/Ladrix40x/a"));
}

// A path of this system (from a dialog, the command line, or made from one) names exactly the
// file the user chose: a backslash is part of a name and the case is the user's, even where
// another file would match a Windows-form reading of it.
TEST(Paths, PathsOfThisSystemAreTakenAsGiven)
{
    TempDir dir;
    dir.write(QStringLiteral("x/y.lxp"), QByteArray("B"));
    dir.write(QStringLiteral("x\\y.lxp"), QByteArray("A"));
    dir.write(QStringLiteral("plant.lxp"), QByteArray("C"));
    ScopedEnv root("LADRIX40_ROOT", dir.path());

    for (const QString& name : {QStringLiteral("x\\y.lxp"), QStringLiteral("Plant.lxp"), QStringLiteral("x\\new.lxp")}) {
        const QString path = dir.file(name);
        EXPECT_EQ(shell::resolvePath(path), path) << name.toStdString();
    }
    // The Windows-form part of a joined path is still mapped under a folder of this system.
    EXPECT_EQ(shell::joinPath(dir.path(), QStringLiteral("X\\Y.LXP")), dir.file(QStringLiteral("x/y.lxp")));
    EXPECT_EQ(shell::resolvePath(QStringLiteral("c:\\Ladrix40\\X\\y.lxp")), dir.file(QStringLiteral("x/y.lxp")));
}

TEST(Paths, InstallRootFallsBackToTheExecutablesFolder)
{
    TempDir dir;
    shell::setExeDirForTests(dir.path());
    {
        ScopedEnv root("LADRIX40_ROOT", QString());
        qunsetenv("LADRIX40_ROOT");
        EXPECT_EQ(shell::installRoot(), dir.path());
    }
    shell::setExeDirForTests(QString());
}

TEST(SystemFacts, TwipsPerPixelFollowTheLogicalResolution)
{
    EXPECT_DOUBLE_EQ(shell::twipsPerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(shell::twipsPerPixel(120), 12.0);
    EXPECT_DOUBLE_EQ(shell::twipsPerPixel(144), 10.0);
    EXPECT_FALSE(shell::processorIdentifier().isEmpty());
}

namespace {

// Which editor the program starts, and what it names when it finds none: graphical editors come
// first, a terminal editor runs in the desktop's terminal, and the settings are taken as they
// stand.
TEST(EditorChoice, GraphicalEditorsFirstTerminalOnesInATerminal)
{
    struct Case {
        const char* what;
        std::optional<QString> setting, visual;
        QStringList onPath;
        QStringList command; // %1: the folder on PATH
        QString tried;
    };
    const QString notFound = QStringLiteral("gedit, kate, code, gvim, geany, emacs (not on PATH)");
    const Case cases[] = {
        {"the setting as it stands", QStringLiteral("vi -n"), QStringLiteral("mousepad"), {QStringLiteral("gedit")},
         {QStringLiteral("vi"), QStringLiteral("-n")}, QString()},
        {"a graphical VISUAL", std::nullopt, QStringLiteral("mousepad --wait"), {QStringLiteral("gedit")},
         {QStringLiteral("mousepad"), QStringLiteral("--wait")}, QString()},
        {"a graphical editor before a terminal VISUAL", std::nullopt, QStringLiteral("vi"), {QStringLiteral("kate"), QStringLiteral("xterm")},
         {QStringLiteral("%1/kate"), QStringLiteral("--block")}, QString()},
        {"a terminal VISUAL in the desktop's terminal", std::nullopt, QStringLiteral("vim"),
         {QStringLiteral("xterm"), QStringLiteral("x-terminal-emulator")},
         {QStringLiteral("%1/x-terminal-emulator"), QStringLiteral("-e"), QStringLiteral("vim")}, QString()},
        {"vi on PATH in the plain terminal", std::nullopt, std::nullopt, {QStringLiteral("vi"), QStringLiteral("xterm")},
         {QStringLiteral("%1/xterm"), QStringLiteral("-e"), QStringLiteral("%1/vi")}, QString()},
        {"a terminal editor without a terminal", std::nullopt, QStringLiteral("vi"), {},
         {}, QStringLiteral("LADRIX_EDITOR (not set); VISUAL=vi (needs a terminal); EDITOR (not set); ") + notFound
             + QStringLiteral("; x-terminal-emulator, xterm for vi (not on PATH)")},
        {"nothing at all", std::nullopt, std::nullopt, {},
         {}, QStringLiteral("LADRIX_EDITOR (not set); VISUAL (not set); EDITOR (not set); ") + notFound
             + QStringLiteral("; nano, vi (not on PATH)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const QString& program : c.onPath) {
            dir.write(program, "#!/bin/sh\n");
            QFile::setPermissions(dir.file(program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ScopedEnv path("PATH", dir.path());
        ScopedEnv setting("LADRIX_EDITOR", c.setting);
        ScopedEnv visual("VISUAL", c.visual);
        ScopedEnv editor("EDITOR", std::nullopt);
        QStringList expected;
        for (const QString& word : c.command)
            expected << (word.contains(QLatin1String("%1")) ? word.arg(dir.path()) : word);
        const shell::EditorChoice choice = shell::findEditor();
        EXPECT_EQ(choice.command, expected);
        EXPECT_EQ(choice.tried, c.tried);
    }
}

} // namespace
