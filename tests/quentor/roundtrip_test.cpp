// Exported files as the programming environment writes them, over memory images its build
// assembles, cut by the downloader into the images its loader sends.
#include "quentor/fileprocessing.h"
#include "tests/quentor/exported.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quentor;

namespace {

using quentortest::Exported;
using quentortest::exportFor;

// Each call writes the bytes to the same plant.lxbin in one temporary folder and splits them into
// that folder, so images from an earlier call stay there unless a later split overwrites them.
class RoundTrip : public ::testing::Test {
protected:
    ProcessOutcome processBytes(const QByteArray& bytes)
    {
        dir.write(QStringLiteral("plant.lxbin"), bytes);
        return processExportedFile(dir.file(QStringLiteral("plant.lxbin")), folder());
    }
    QString folder() const { return dir.path(); }
    QByteArray image(const char* name) const
    {
        // A file that cannot be opened reads as "<absent>", so the checks can tell an image that
        // was never written from one written empty.
        QFile f(QDir(folder()).filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    static QByteArray slice(const QByteArray& file, qsizetype from, qsizetype to)
    {
        // Takes the half-open range [from, to): for example, slice(file, 0x1F000, 0x7F000) is
        // 0x60000 bytes.
        return file.mid(from, to - from);
    }
    testsupport::TempDir dir;
};

TEST_F(RoundTrip, Controller)
{
    const Exported e = exportFor("KR470A", 2, ImageFiles::kLayout64, 0x1234);
    const ProcessOutcome outcome = processBytes(e.file);
    ASSERT_EQ(outcome.kind, ProcessOutcome::Processed);
    EXPECT_EQ(outcome.row->loadMode, 1);
    EXPECT_EQ(outcome.trailer.speedIndex, 11);
    // Here 0xF000 + 8 + l equals 0xF000 + region.size(), so Prg.bin runs from the file's start to
    // the end of the region, and the next line checks that it ends with the region itself.
    const qsizetype l = e.region.size() - 8;
    EXPECT_TRUE(image(kPrgFile) == slice(e.file, 0, 0xF000 + 8 + l));
    EXPECT_TRUE(image(kPrgFile).mid(0xF000) == e.region);
    EXPECT_TRUE(image(kPrgExtFile) == "<absent>");
}

TEST_F(RoundTrip, MT640)
{
    const Exported e = exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x5000);
    ASSERT_EQ(processBytes(e.file).kind, ProcessOutcome::Processed);
    // For the MT640, Prg.bin is the fixed first 0x1F000 bytes, and PrgExt.bin is exactly the
    // region that starts right after them.
    EXPECT_TRUE(image(kPrgFile) == slice(e.file, 0, 0x1F000));
    EXPECT_TRUE(image(kPrgExtFile) == slice(e.file, 0x1F000, 0x1F000 + e.region.size()));
    EXPECT_TRUE(image(kPrgExtFile) == e.region);
    EXPECT_TRUE(image(kPrgExtFFFile) == "<absent>");
}

TEST_F(RoundTrip, MT560WithAndWithoutLogicImage)
{
    struct Case {
        const char* what;
        qsizetype logic;
    } const cases[] = {{"expansion part", 0x3000}, {"no expansion part", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Exported e = exportFor("MT560", 41, ImageFiles::kLayoutMT560, 0x7000, c.logic);
        const qsizetype n = e.file.size();
        ASSERT_EQ(processBytes(e.file).kind, ProcessOutcome::Processed);
        EXPECT_TRUE(image(kPrgFile) == slice(e.file, 0, 0x1F000));
        EXPECT_TRUE(image(kPrgExtFile) == e.region);
        // PrgExtFF.bin is the whole area from 0x1F000 to 0x7F000, whatever the region's length.
        // Fpga.bin is everything from 0x7F000 up to the 8-byte trailer.
        EXPECT_TRUE(image(kPrgExtFFFile) == slice(e.file, 0x1F000, 0x7F000));
        EXPECT_TRUE(image(kFpgaFile) == slice(e.file, 0x7F000, n - 8));
        if (c.logic) {
            EXPECT_TRUE(image(kFpgaFile).startsWith(e.logic));
        } else {
            // With no logic image the file ends at 0x7F000 plus the trailer, so Fpga.bin is
            // written but empty rather than absent.
            EXPECT_TRUE(image(kFpgaFile).isEmpty());
        }
    }
}

// The MT640 writes two images; the MT560's other two stay (its load mode does not send them).
TEST_F(RoundTrip, MT640AfterMT560)
{
    const Exported mt560 = exportFor("MT560", 41, ImageFiles::kLayoutMT560, 0x7000, 0x200);
    ASSERT_EQ(processBytes(mt560.file).kind, ProcessOutcome::Processed);
    // Kept from before the MT640 split, so the checks below show that split left both files
    // untouched.
    const QByteArray extFF = image(kPrgExtFFFile), fpga = image(kFpgaFile);
    const Exported mt640 = exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900);
    ASSERT_EQ(processBytes(mt640.file).kind, ProcessOutcome::Processed);
    EXPECT_TRUE(image(kPrgFile) == slice(mt640.file, 0, 0x1F000));
    EXPECT_TRUE(image(kPrgExtFile) == mt640.region);
    EXPECT_TRUE(image(kPrgExtFFFile) == extFF);
    EXPECT_TRUE(image(kFpgaFile) == fpga);
}

} // namespace
