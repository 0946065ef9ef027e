#pragma once
// The downloader's shared state: what the main window, the search and the loader window hand
// each other.
#include <QString>
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace quentor {

// An image file as the last processing wrote it, to tell it from one written since (another
// downloader in the same folder uses the same names).
struct ImageRecord {
    QString name;
    qint64 size = 0;
    QByteArray sha256;
};

struct Modulo1 {
    int16_t DownloaderLanguage = 0; // 0 English, 1 Italian
    int16_t ComPort = 0;
    bool FileValid = false;
    int16_t FileDeviceId = 0;
    int16_t FileSpeedIndex = 0;
    int16_t DeviceListIndex = 0;
    int16_t ConnectSpeedIndex = 0;
    int16_t LoadMode = 0;
    int16_t FastCable = 0; // 1 or 0
    int16_t LoaderSpeedIndex = 0;
    // The images the last processed file was cut into.
    std::vector<ImageRecord> Images;

    // The search's own.
    int16_t FoundPort = 0;
    bool DeviceFound = false;
    bool OtherDevice = false;
    bool ReplyValid = false;
    int16_t PortCount = 0;
    QString ComSettings;
    bool RxTimeout = false;
};

// The program-wide instance; the program-wide reset sets it back to its start values.
Modulo1& modulo1();

// The folder of the program: its kernels, and the images each processed file is cut into.
QString programFolder();

} // namespace quentor
