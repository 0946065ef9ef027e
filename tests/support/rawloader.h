#pragma once
// A minimal boot-mode loader of the tests' own on a raw terminal, written from the protocol and
// not from the suite's loaders, so that the simulator is checked by code that is not theirs:
// one byte at a time for the synchronisation and the kernel, acknowledged 133-byte frames.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace testsupport {

class RawLoader {
public:
    explicit RawLoader(const QString& device); // opened raw at 19200 bit/s
    ~RawLoader();
    RawLoader(const RawLoader&) = delete;
    RawLoader& operator=(const RawLoader&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool setSpeed(int bitsPerSecond); // any rate, 625000 too
    void send(const QByteArray& bytes);
    QByteArray receive(int n, int ms); // up to n bytes, those that came within ms
    void drain();                       // drops what waits
    int exchange(uint8_t byte, int ms = 1000); // the answer byte, -1 on silence
    // 0x00 until one byte answers it (at most tries, each waiting ms), then 0x55 answered by 0xAA.
    // The wait keeps a loaded machine's margin: a 0x00 sent while the simulator has not yet read
    // the one before reaches it together with that one, a two-byte frame and not a synchronisation.
    bool sync(int tries = 20, int ms = 1000);
    // Length echoed, each byte answered, then 0xAA.
    bool kernel(const QByteArray& kernel, int ms = 1000);
    // The frame for address: 128 bytes of data (0xFF beyond its end) and the check value.
    static QByteArray frame(uint32_t address, const QByteArray& data);
    // The image from start in frames, each sent again after ms of silence, at most sends
    // times; true when every frame was acknowledged.
    bool image(uint32_t start, const QByteArray& image, int ms = 1000, int sends = 3);

private:
    int fd_ = -1;
};

} // namespace testsupport
