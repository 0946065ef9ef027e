// What the bitmap converter's user waits for on the largest panel picture (320 x 240): Load
// (reduction to the panel palette of a true-colour and of an indexed picture) against copying the
// picture file, and Convert (both tables written) against writing the same bytes to the same
// folder, each timed in turn with its reference.
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "compiler/mod_bitmap.h"
#include "compiler/modulo_bmptoasm.h"
#include "core/state.h"
#include "platform/vb/record.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <memory>

namespace {

constexpr int kWidth = 320, kHeight = 240;

std::unique_ptr<QTemporaryDir> folder;

void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint8_t(v >> (8 * i)));
}

// A picture of smoothly changing colours with some noise: few equal neighbours, as in a photo.
QByteArray picture(int bits)
{
    const qsizetype table = bits == 8 ? 1024 : 0;
    const qsizetype stride = (qsizetype(kWidth) * bits / 8 + 3) / 4 * 4;
    QByteArray b(54 + table, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, uint32_t(54 + table));
    put32(b, 14, 40);
    put32(b, 18, kWidth);
    put32(b, 22, kHeight);
    b[26] = 1;
    b[28] = char(bits);
    for (int i = 0; i < table / 4; ++i)
        put32(b, 54 + 4 * i, uint32_t(i * 0x010305));
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 28);
            if (bits == 8) {
                row[x] = char((x + y + n) & 0xFF);
            } else {
                row[3 * x] = char((x * 255 / kWidth + n) & 0xFF);
                row[3 * x + 1] = char((y * 255 / kHeight + n) & 0xFF);
                row[3 * x + 2] = char(((x + y) / 2 + n) & 0xFF);
            }
        }
        b += row;
    }
    put32(b, 2, uint32_t(b.size()));
    return b;
}

QString path(const char* name) { return QDir(folder->path()).filePath(QLatin1String(name)); }

// Each conversion (the picture written back in its place first, untimed) against copying the
// same picture file, read whole and written through a temporary file and a rename, timed in turn
// (vs_copy).
void BM_ConvertBitmap(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray source = picture(int(state.range(0)));
    vb::writeFileAtomically(path("source.bmp"), source);
    benchsupport::InTurn times;
    for (auto _ : state) {
        vb::writeFileAtomically(path("picture.bmp"), source);
        auto from = Clock::now();
        Mod_Bitmap::ConvertBitmap(path("picture.bmp"));
        const double converted = std::chrono::duration<double>(Clock::now() - from).count();
        from = Clock::now();
        vb::writeFileAtomically(path("copy.bmp"), vb::readWholeFile(path("source.bmp")));
        times.add(converted, std::chrono::duration<double>(Clock::now() - from).count());
        state.SetIterationTime(converted);
    }
    state.SetLabel(state.range(0) == 8 ? "8 bits" : "24 bits");
    times.report(state, "vs_copy");
}
BENCHMARK(BM_ConvertBitmap)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both tables written, each time against writing the same number of bytes the same way, in two
// files, timed in turn (vs_write).
void BM_WriteBothTables(benchmark::State& state)
{
    vb::writeFileAtomically(Modulo_BmpToAsm::WorkCopyPath(), picture(24));
    Mod_Bitmap::ConvertBitmap(Modulo_BmpToAsm::WorkCopyPath());
    Modulo_BmpToAsm::WriteRawTable();
    Modulo_BmpToAsm::WriteRunLengthTable();
    const qint64 bytes = QFileInfo(path("CodBitmap.s20_0")).size() + QFileInfo(path("CodBitmap.s20_1")).size();
    const QByteArray part(bytes / 2, 'x');
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [] {
                Modulo_BmpToAsm::WriteRawTable();
                Modulo_BmpToAsm::WriteRunLengthTable();
            },
            [&] {
                vb::writeFileAtomically(path("copy_0"), part);
                vb::writeFileAtomically(path("copy_1"), part);
            });
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["bytes"] = double(bytes);
    times.report(state, "vs_write");
}
BENCHMARK(BM_WriteBothTables)->Unit(benchmark::kMillisecond);

// The reference: the two tables' bytes written the same way.
void BM_WriteSameBytes(benchmark::State& state)
{
    const QByteArray part((QFileInfo(path("CodBitmap.s20_0")).size() + QFileInfo(path("CodBitmap.s20_1")).size()) / 2, 'x');
    for (auto _ : state) {
        vb::writeFileAtomically(path("copy_0"), part);
        vb::writeFileAtomically(path("copy_1"), part);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * part.size() * 2);
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "3");
    return benchsupport::benchmarkMain<QCoreApplication>(
        argc, argv,
        [] {
            folder.reset(benchsupport::makeProgramFolder(QStringLiteral(LADRIX_DIST_DIR), {QStringLiteral("Palette.bmp")}));
            core::app().AppPath = folder->path();
            if (!Mod_Bitmap::LoadControllerPalette())
                vb::raise(vb::ErrFileNotFound, Mod_Bitmap::PalettePath(), QStringLiteral("no panel palette"));
            Modulo_BmpToAsm::BuildValueTexts();
            Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
            s.TableName = QStringLiteral("Photo");
            s.AsmFilePath = path("CodBitmap.s20");
            s.PictureWidth = kWidth;
            s.PictureHeight = kHeight;
            // The reference reads the tables' sizes: write them once before any benchmark.
            vb::writeFileAtomically(Modulo_BmpToAsm::WorkCopyPath(), picture(24));
            Mod_Bitmap::ConvertBitmap(Modulo_BmpToAsm::WorkCopyPath());
            Modulo_BmpToAsm::WriteRawTable();
            Modulo_BmpToAsm::WriteRunLengthTable();
        },
        [] { folder.reset(); });
}
