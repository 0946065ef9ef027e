// Writes a picture of the installation from its text source: mkpicture <source.xpm> <target>.
// A target ending in .jpg is a JPEG picture, any other a 24-bit colour bitmap; either is written
// to a temporary file and renamed into place.
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkpicture <source.xpm> <target.bmp|target.jpg>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QImage image(source, "XPM");
    if (image.isNull()) {
        std::fprintf(stderr, "mkpicture: %s is not a readable XPM picture\n", argv[1]);
        return 1;
    }
    const char* format = target.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? "JPG" : "BMP";
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB888).save(&out, format) || !out.commit()) {
        std::fprintf(stderr, "mkpicture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
