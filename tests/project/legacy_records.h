#pragma once
// A small writer of the older ladder files' 182-byte records, for files made in the tests:
// cell records, the trailer, and a file of records at their numbers with zero bytes between.
#include "fixture.h"

#include <cstring>

namespace projecttest {

struct LegacyRecord {
    int kind = core::BLANK;
    QByteArray code;
    int type = -1;
    QByteArray params;
    QByteArray comment;
    int number = 0;
    std::array<float, 4> values{-1, -1, -1, 0};
    std::array<int, 4> ids{-1, -1, -1, 0};
    std::array<int, 4> subRanges{0, 0, 0, 0};
};

inline QByteArray f32(float f)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &f, 4);
    return b;
}

inline QByteArray legacyCell(const LegacyRecord& c)
{
    QByteArray b = le16(c.kind) + padded(c.code, 16) + le16(c.type) + padded(c.params, 64) + padded(c.comment, 64)
        + le16(c.number);
    for (float v : c.values)
        b += f32(v);
    for (int id : c.ids)
        b += le16(id);
    for (int s : c.subRanges)
        b += le16(s);
    return b;
}

inline QByteArray legacyTrailer(const QByteArray& model, const QByteArray& ser1 = "", const QByteArray& ser2 = "",
                                const QByteArray& ser3 = "")
{
    return padded(model, 32) + padded(ser1, 32) + padded(ser2, 32) + padded(ser3, 32) + QByteArray(54, 'x');
}

// Record numbers count from 1; a cell (row, column) of a sheet is record row × 18 + column + 1.
inline qsizetype cellRecord(int row, int col)
{
    return qsizetype(row) * core::SheetColumns + col + 1;
}
inline qsizetype trailerRecord(int rows)
{
    return qsizetype(rows) * core::SheetColumns + 20;
}
inline qsizetype wholeLength(int rows)
{
    return trailerRecord(rows) * 182;
}

// A file of records: put() places a record at its number, zero bytes fill what nothing was put
// in; resize() sets the length in bytes (a record past it is cut or dropped).
class LegacyFile {
public:
    explicit LegacyFile(qsizetype length = 0) : bytes_(length, '\0') {}
    LegacyFile& put(qsizetype record, const QByteArray& data)
    {
        const qsizetype at = (record - 1) * 182;
        if (bytes_.size() < at + data.size())
            bytes_.resize(at + data.size(), '\0');
        std::memcpy(bytes_.data() + at, data.constData(), size_t(data.size()));
        return *this;
    }
    LegacyFile& cell(int row, int col, const LegacyRecord& c) { return put(cellRecord(row, col), legacyCell(c)); }
    LegacyFile& resize(qsizetype length)
    {
        bytes_.resize(length, '\0');
        return *this;
    }
    // Places data only when the whole record fits in the file's present length.
    LegacyFile& putIfFits(qsizetype record, const QByteArray& data)
    {
        if (record * 182 <= bytes_.size())
            put(record, data);
        return *this;
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// An element cell with every field set.
inline LegacyRecord contact(const QByteArray& code = "I9", int number = 8)
{
    LegacyRecord c;
    c.kind = core::NA;
    c.code = code;
    c.type = 0;
    c.number = number;
    c.params = "K 5";
    c.comment = "   start button   ";
    c.values = {2.5f, 3.5f, -1.0f, 3.0e9f};
    c.ids = {1, 43, 145, -1};
    c.subRanges = {1, 0, 3, 0};
    return c;
}

// Records that no sheet cell can take.
inline LegacyRecord ofKind(int kind)
{
    LegacyRecord c = contact();
    c.kind = kind;
    return c;
}
inline LegacyRecord withUnknownParameter(int slot, int id)
{
    LegacyRecord c = contact();
    c.ids[size_t(slot)] = id;
    return c;
}

} // namespace projecttest
