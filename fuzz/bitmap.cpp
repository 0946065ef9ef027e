// The bitmap reader of the converter, as its window loads a picture: the palette reduction on a
// scratch copy, the picture size taken from the result, and both assembler tables written from
// it. A picture refused is left as it was; a picture taken is in the controller palette, so a
// second reduction leaves it as it is.
#include "fuzz/support/harness.h"
#include "compiler/mod_bitmap.h"
#include "compiler/modulo_bmptoasm.h"
#include "platform/vb/err.h"

#include <QDir>
#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProgram(fuzz::Fresh::Bare);
    if (!Mod_Bitmap::LoadControllerPalette())
        fuzz::fail("the installed palette does not load");
    const QByteArray input = fuzz::bytesOf(data, size);
    const QString path = QDir(fuzz::root()).filePath(QStringLiteral("picture.bmp"));
    fuzz::writeFile(path, input);
    if (!Mod_Bitmap::ConvertBitmap(path)) {
        fuzz::require(fuzz::readFile(path) == input, "a refused picture was changed");
        return 0;
    }
    const QByteArray converted = fuzz::readFile(path);
    fuzz::require(Mod_Bitmap::ConvertBitmap(path), "a converted picture is refused");
    fuzz::require(fuzz::readFile(path) == converted, "a converted picture changes when converted again");

    fuzz::writeFile(Modulo_BmpToAsm::WorkCopyPath(), converted);
    const QImage image(Modulo_BmpToAsm::WorkCopyPath());
    Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
    Modulo_BmpToAsm::BuildValueTexts();
    s.TableName = QStringLiteral("picture");
    s.AsmFilePath = QDir(fuzz::root()).filePath(QStringLiteral("CodBitmap.s20"));
    s.PictureWidth = int16_t(image.width());
    s.PictureHeight = int16_t(image.height());
    try {
        const int32_t raw = Modulo_BmpToAsm::WriteRawTable();
        const int32_t runs = Modulo_BmpToAsm::WriteRunLengthTable();
        fuzz::require(raw == int32_t(image.width()) * image.height(), "the raw table does not hold every pixel");
        fuzz::require(runs >= 2 && runs <= 2 * raw, "the run-length table's size is out of reach");
    } catch (const vb::Error& e) {
        // A picture Qt cannot show has no size; the tables then refuse with a message.
        fuzz::require(image.isNull(), "a shown picture gives no tables", e.description());
    }
    return 0;
}
