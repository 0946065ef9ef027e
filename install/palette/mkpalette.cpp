// Writes FileInc/Palette.bmp from the palette table: an uncompressed 8-bit picture of 16 × 16
// pixels, one per entry (entry 0 at the top left), whose colour table is the panel palette.
// Run by the build:
//   mkpalette <palette.txt> <Palette.bmp>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    int blue = -1, green = -1, red = -1;
};

bool fail(const std::string& why)
{
    std::fprintf(stderr, "mkpalette: %s\n", why.c_str());
    return false;
}

// Lines "index blue green red"; '#' starts a comment. Every index 0..255 exactly once.
bool readTable(const char* path, std::array<Entry, 256>& table)
{
    std::ifstream in(path);
    if (!in)
        return fail(std::string("cannot read ") + path);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string::size_type hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        int index = 0, blue = 0, green = 0, red = 0;
        if (!(fields >> index)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            return fail(std::string(path) + ":" + std::to_string(lineNo) + ": not an entry");
        }
        std::string rest;
        if (!(fields >> blue >> green >> red) || (fields >> rest))
            return fail(std::string(path) + ":" + std::to_string(lineNo) + ": expected index, blue, green, red");
        if (index < 0 || index > 255 || blue < 0 || blue > 255 || green < 0 || green > 255 || red < 0 || red > 255)
            return fail(std::string(path) + ":" + std::to_string(lineNo) + ": a value outside 0..255");
        if (table[size_t(index)].blue >= 0)
            return fail(std::string(path) + ":" + std::to_string(lineNo) + ": entry " + std::to_string(index) + " twice");
        table[size_t(index)] = Entry{blue, green, red};
    }
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].blue < 0)
            return fail(std::string(path) + ": entry " + std::to_string(i) + " is missing");
    return true;
}

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

std::vector<uint8_t> bitmapOf(const std::array<Entry, 256>& table)
{
    constexpr uint32_t side = 16, offBits = 14 + 40 + 256 * 4;
    std::vector<uint8_t> b(offBits + side * side, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, offBits);
    put32(b, 14, 40);
    put32(b, 18, side);
    put32(b, 22, side);
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 34, side * side);
    put32(b, 38, 2835); // 72 dots per inch
    put32(b, 42, 2835);
    for (size_t i = 0; i < table.size(); ++i) {
        b[54 + 4 * i] = uint8_t(table[i].blue);
        b[55 + 4 * i] = uint8_t(table[i].green);
        b[56 + 4 * i] = uint8_t(table[i].red);
    }
    // Rows bottom-up: the file's first row is the picture's last.
    for (uint32_t row = 0; row < side; ++row)
        for (uint32_t col = 0; col < side; ++col)
            b[offBits + row * side + col] = uint8_t((side - 1 - row) * side + col);
    return b;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    // Through a temporary file, so a failed build never leaves half a palette behind.
    const std::string tmp = std::string(path) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !out.flush())
            return fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return fail(std::string("cannot write ") + path);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: mkpalette <palette.txt> <Palette.bmp>") ? 0 : 2;
    std::array<Entry, 256> table;
    if (!readTable(argv[1], table) || !writeFile(argv[2], bitmapOf(table)))
        return 1;
    return 0;
}
