#include "platform/shell/paths.h"
#include "platform/shell/system.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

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
        {dir.path() + QStringLiteral("\\fileinc\\LADRIX.INI"), dir.file(QStringLiteral("FileInc/Ladrix.ini"))},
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
