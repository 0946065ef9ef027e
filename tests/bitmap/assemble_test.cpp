// What Convert writes is assembler the panel build takes: CodBitmap.s20 alone, and the clipboard
// pasted behind the panel's message table template, assembled with the installed ah8 and turned
// into bytes as the build does.
#include "compiler/frmbmptoasm.h"
#include "tests/bitmap/bitmaptest.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/skips.h"
#include "tests/support/toolroot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace bitmaptest {
namespace {

const QString kExe32 = QStringLiteral("c:\\Ladrix40\\Vostek\\EXE32\\");

class AssembledTable : public BitmapTest {
protected:
    void SetUp() override
    {
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        BitmapTest::SetUp();
        testsupport::installVostek(dir.file(QStringLiteral("root")), {QStringLiteral("MT560")});
        form = &FrmBmpToAsm::Show();
    }

    // Loads and converts a picture through the window.
    void convert(const QString& name, const QByteArray& picture)
    {
        scripted->answerFile(writeFile(QStringLiteral("pics/") + name, picture));
        form->MenuFileLoad_Click();
        form->ConvertiFile_Click();
        ASSERT_TRUE(scripted->unexpected().empty());
    }

    bool run(const QString& tool, const QStringList& args) const
    {
        QProcess p;
        p.start(testsupport::distDir() + QStringLiteral("/Vostek/EXE32/") + tool, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << tool.toStdString() << ": " << p.readAllStandardOutput().toStdString()
                          << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    // The bytes of the source once assembled, linked at 0x200100 and converted to an image.
    QByteArray assemble(const QByteArray& source) const
    {
        writeFile(QStringLiteral("root/Vostek/EXE32/messaggi.s20"), source);
        if (!run(QStringLiteral("ah8"), {QStringLiteral("-r"), QStringLiteral("-v0"), kExe32 + QStringLiteral("messaggi.s20"),
                                         QStringLiteral("-o"), kExe32 + QStringLiteral("messaggi.r37")})
            || !run(QStringLiteral("xlink"), {kExe32 + QStringLiteral("messaggi"), QStringLiteral("-cH8"),
                                              QStringLiteral("-Z(CODE)CODE_LADDER=200100-2DFFFF"), QStringLiteral("-o"),
                                              kExe32 + QStringLiteral("messaggi.A20")})
            || !run(QStringLiteral("hexbin2"), {kExe32 + QStringLiteral("messaggi.A20"), kExe32 + QStringLiteral("messaggi.bin"),
                                                QStringLiteral("M"), QStringLiteral("200100"), QStringLiteral("2DFFFF"),
                                                QStringLiteral("2")}))
            return QByteArray();
        return dir.read(QStringLiteral("root/Vostek/EXE32/messaggi.bin"));
    }

    dialogs::ScopedScriptedDialogs scripted;
    FrmBmpToAsm* form = nullptr;
};

TEST_F(AssembledTable, TheRawTableBecomesItsEncodingByteSizeWordsAndPixels)
{
    // Already in the panel palette, so its pixel values are kept; 7 and 164 go under 247 and 248.
    convert(QStringLiteral("Icon.bmp"), indexedPicture({{1, 7, 164, 200, 255}, {10, 20, 30, 40, 50}, {60, 70, 80, 90, 100}}));
    const QByteArray bytes = assemble(dir.read(QStringLiteral("pics/CodBitmap.s20")));
    EXPECT_EQ(bytes.toHex(' '), QByteArray("00 00 05 00 03 01 f7 f8 c8 ff 0a 14 1e 28 32 3c 46 50 5a 64"));
}

TEST_F(AssembledTable, TheClipboardPastedIntoThePanelTemplateListsThePictureBeforeItsTable)
{
    convert(QStringLiteral("Logo.bmp"), indexedPicture({std::vector<uint32_t>(300, 9)}));
    const QByteArray messages = dir.read(QStringLiteral("root/Vostek/MT560/DefaultGr"))
                                + QGuiApplication::clipboard()->text().toLatin1();
    const QByteArray bytes = assemble(messages);
    // The template's empty table, the address of Logo (0x200100 + 5), then the run-length table.
    EXPECT_EQ(bytes.toHex(' '), QByteArray("00 00 20 01 05 01 01 2c 00 01 ff 09 2d 09"));
}

} // namespace
} // namespace bitmaptest
