// The desktop launcher's answers when a file or address cannot be opened. The desktop's own
// query is a stand-in script on PATH, so no viewer or browser is ever started.
#include "platform/shell/launcher.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::ScopedEnv;

class Launcher : public testsupport::ProgramTest {
protected:
    // A desktop that knows no program for any type; it notes what it was asked.
    void desktopWithoutPrograms()
    {
        dir.write(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\necho \"$@\" >> \"" + dir.file(QStringLiteral("asked.txt")).toLocal8Bit() + "\"\n");
        QFile::setPermissions(dir.file(QStringLiteral("bin/xdg-mime")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        path.emplace("PATH", dir.file(QStringLiteral("bin")));
    }
    QString asked() const { return QString::fromLocal8Bit(dir.read(QStringLiteral("asked.txt"))).trimmed(); }

    testsupport::TempDir dir;
    std::optional<ScopedEnv> path;
};

TEST_F(Launcher, AMissingFileAnswersFileNotFoundWithoutAskingTheDesktop)
{
    desktopWithoutPrograms();
    EXPECT_EQ(shell::launcher().open(QStringLiteral("manual_inglese.pdf"), dir.path()), shell::kOpenFileNotFound);
    EXPECT_EQ(shell::launcher().open(dir.file(QStringLiteral("Doc/manual.pdf")), QString()), shell::kOpenFileNotFound);
    EXPECT_EQ(asked(), QString());
}

TEST_F(Launcher, WithoutAProgramForTheTypeTheAnswerIsNoAssociation)
{
    desktopWithoutPrograms();
    dir.write(QStringLiteral("Doc/manual.pdf"), "%PDF-1.4\n");
    EXPECT_EQ(shell::launcher().open(QStringLiteral("manual.pdf"), dir.file(QStringLiteral("Doc"))), shell::kOpenNoAssociation);
    EXPECT_EQ(shell::launcher().open(QStringLiteral("https://www.example.com/"), QString()), shell::kOpenNoAssociation);
    EXPECT_EQ(asked(), QStringLiteral("query default application/pdf\nquery default x-scheme-handler/https"));
}

TEST_F(Launcher, AProgramThatCannotStartSaysWhy)
{
    const shell::Started started = shell::launcher().start(dir.file(QStringLiteral("FileInc/testkr310")), {QStringLiteral("3")});
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(started.error.isEmpty());
}

} // namespace
