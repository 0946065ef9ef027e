/*
 * Tests for C_File's log writer and window lookup. LogLine writes a quoted, timestamped,
 * CRLF-ended line into LogErr.txt in the program's folder at the 1-based byte
 * settings().LogPosition and advances that position; in these tests a position past 30 000 wraps
 * to byte 1 and overwrites in place without truncating, a position of zero or below starts at byte
 * 1, and one beyond a short file continues at its end. LogError adds any pending vb::Err to the
 * line and throws when the log cannot be written, while LogLine fails silently. FindWindowByTitle
 * returns the handle of a window whose title starts with a prefix, ignoring case, or 0.
 */
#include "core/c_file.h"
#include "core/state.h"
#include "platform/shell/paths.h"
#include "platform/shell/windows.h"
#include "platform/vb/err.h"
#include "platform/vb/runtime.h"
#include "tests/support/fakewindow.h"
#include "tests/support/tempdir.h"

#include "tests/support/programtest.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// A fixed clock, so line() can rebuild the exact bytes the log should hold.
const QDateTime kWhen(QDate(2026, 12, 12), QTime(9, 5, 7));

class LogTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        // The log is looked up in the program's folder, so pointing that folder at dir makes log()
        // read the file actually written.
        shell::setExeDirForTests(dir.path());
        vb::setNowForTests([] { return kWhen; });
    }

    static QByteArray line(const QString& text)
    {
        // Expected bytes: a quote, the timestamp, two spaces, the text, a quote and CRLF, encoded
        // as Latin-1.
        return '"' + (C_File::LogTimestamp(kWhen) + QStringLiteral("  ") + text).toLatin1() + "\"\r\n";
    }
    QByteArray log() const { return dir.read(QStringLiteral("LogErr.txt")); }

    TempDir dir;
};

TEST_F(LogTest, OneQuotedLineWithCrLfAdvancesThePosition)
{
    core::settings().LogPosition = 1;
    C_File::LogLine(QStringLiteral("MenuLoadFileLxp_Click() Inizio"));
    const QByteArray expected = line(QStringLiteral("MenuLoadFileLxp_Click() Inizio"));
    EXPECT_EQ(log(), expected);
    // Positions are 1-based: after writing n bytes at byte 1, the next write starts at byte 1 + n.
    EXPECT_EQ(core::settings().LogPosition, 1 + expected.size());

    C_File::LogLine(QStringLiteral("MenuLoadFileLxp_Click() Fine"));
    EXPECT_EQ(log(), expected + line(QStringLiteral("MenuLoadFileLxp_Click() Fine")));
}

TEST_F(LogTest, RingWrapsToByteOneAndNeverTruncates)
{
    dir.write(QStringLiteral("LogErr.txt"), QByteArray(30000, 'x'));
    core::settings().LogPosition = 29990;

    C_File::LogLine(QStringLiteral("first"));
    const QByteArray first = line(QStringLiteral("first"));
    QByteArray content = log();
    // Byte 29 990 is offset 29 989; the line runs past 30 000 bytes, so the file grows instead of
    // wrapping mid-line.
    EXPECT_EQ(content.mid(29989), first); // from byte 29 990 on
    EXPECT_EQ(content.left(29989), QByteArray(29989, 'x'));
    // The position is left past 30 000, which is what sends the next write back to byte 1.
    EXPECT_GT(core::settings().LogPosition, 30000);
    const qsizetype lengthAfterFirst = content.size();

    C_File::LogLine(QStringLiteral("second"));
    const QByteArray second = line(QStringLiteral("second"));
    content = log();
    EXPECT_EQ(content.left(second.size()), second); // from byte 1
    EXPECT_EQ(content.size(), lengthAfterFirst);    // overwritten in place
    EXPECT_EQ(content.mid(second.size(), 5), QByteArray(5, 'x')); // older text stays after it
    // The position continues after the wrapped line, exactly as it does for a line written at byte
    // 1 of a new log.
    EXPECT_EQ(core::settings().LogPosition, 1 + second.size());
}

TEST_F(LogTest, LineAtByteOneOverAFullFileKeepsItsLength)
{
    dir.write(QStringLiteral("LogErr.txt"), QByteArray(30000, 'y'));
    core::settings().LogPosition = 30001;
    C_File::LogLine(QStringLiteral("wrap"));
    // A position of 30 001 over a 30 000-byte file wraps instead of appending, so the size is
    // unchanged.
    EXPECT_EQ(log().size(), 30000);
    EXPECT_TRUE(log().startsWith(line(QStringLiteral("wrap"))));
}

TEST_F(LogTest, PositionsWithoutMeaningStartSafely)
{
    // expectedOffset is the 0-based offset where the line should land; each case starts again from
    // a 10-byte log.
    struct Case { int32_t position; QByteArray before; qsizetype expectedOffset; };
    const Case cases[] = {
        {0, QByteArray("old text\r\n"), 0},      // no settings stored: byte 1
        {-7, QByteArray("old text\r\n"), 0},
        {5000, QByteArray("old text\r\n"), 10},  // log removed or shortened: continue at its end
    };
    for (const Case& c : cases) {
        dir.write(QStringLiteral("LogErr.txt"), c.before);
        core::settings().LogPosition = c.position;
        C_File::LogLine(QStringLiteral("start"));
        EXPECT_EQ(log().mid(c.expectedOffset, line(QStringLiteral("start")).size()), line(QStringLiteral("start"))) << c.position;
        // With a 10-byte log and position 5000, the line lands at offset 10 and the position
        // becomes 10 + 1 + the line's size.
        EXPECT_EQ(core::settings().LogPosition, c.expectedOffset + 1 + line(QStringLiteral("start")).size());
    }
}

TEST_F(LogTest, LogErrorAddsThePendingError)
{
    core::settings().LogPosition = 1;
    C_File::LogError(QStringLiteral("START LADRIX (fine Sub Main)"));
    const QByteArray plain = line(QStringLiteral("START LADRIX (fine Sub Main)"));
    EXPECT_EQ(log(), plain); // no pending error: the same line as LogLine

    // With this error pending, the text gains " ERRORE", the number, "generato da", the source and
    // the description.
    vb::Err().Set(vb::Error(75, QStringLiteral("Ladrix40"), QStringLiteral("Path/File access error")));
    C_File::LogError(QStringLiteral("END LADRIX (fine Sub MenuEsci)"));
    EXPECT_EQ(log(), plain + line(QStringLiteral("END LADRIX (fine Sub MenuEsci) ERRORE 75 generato da Ladrix40 Path/File access error")));
}

TEST_F(LogTest, AnUnwritableLogLosesTheLineButOnlyLogErrorReportsIt)
{
    // The log's place is taken by a folder, so it cannot be written.
    dir.write(QStringLiteral("LogErr.txt/blocker"), QByteArray("x"));
    // An arbitrary position, checked afterwards to show that a failed write leaves it untouched.
    core::settings().LogPosition = 42;
    EXPECT_NO_THROW(C_File::LogLine(QStringLiteral("lost")));
    EXPECT_EQ(core::settings().LogPosition, 42);
    // Only LogError raises the failure, as a vb::Error.
    EXPECT_THROW(C_File::LogError(QStringLiteral("lost too")), vb::Error);
    EXPECT_EQ(core::settings().LogPosition, 42);
}

using FindWindowByTitle = testsupport::ProgramTest;

TEST_F(FindWindowByTitle, MatchesTheTitleStartIgnoringCaseFromTheForegroundDown)
{
    shell::WindowList& list = shell::windowList();
    int32_t dosboxShort = 0, dosbox = 0, other = 0, main = 0;
    const int32_t pid = 4242;
    // All fakes share one pid; "DOSBox" is six characters, shorter than the seven-character prefix
    // "DOSBox ".
    testsupport::addFakeWindow(dosboxShort, QStringLiteral("DOSBox"), pid); // shorter than the prefix
    testsupport::addFakeWindow(dosbox, QStringLiteral("dosbox 0.74, Cpu speed"), pid);
    testsupport::addFakeWindow(other, QStringLiteral("My DOSBox notes"), pid);
    testsupport::addFakeWindow(main, QStringLiteral("Ladrix40"), pid);

    // "dosbox 0.74, ..." matches ignoring case; "My DOSBox notes" does not start with the prefix.
    EXPECT_EQ(C_File::FindWindowByTitle(QStringLiteral("DOSBox ")), dosbox);
    EXPECT_EQ(C_File::FindWindowByTitle(QStringLiteral("ladrix")), main);
    EXPECT_EQ(C_File::FindWindowByTitle(QStringLiteral("Nothing")), 0);

    // A title shorter than the prefix never matches, even in the foreground.
    list.raise(dosboxShort);
    // Even raised to the foreground, the short title is skipped and the longer match is still
    // found.
    EXPECT_EQ(C_File::FindWindowByTitle(QStringLiteral("DOSBox ")), dosbox);
    list.remove(dosbox);
    // With the only matching window removed, the lookup finds nothing and returns 0.
    EXPECT_EQ(C_File::FindWindowByTitle(QStringLiteral("DOSBox ")), 0);
    (void)other;
    // Empties the window list so these fakes are not left in it.
    list.clear();
}

} // namespace
