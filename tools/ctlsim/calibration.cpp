/*
 * Simulates a controller's calibration registers from one static table per model, found by folder
 * name without regard to case. Each table says which status bits mark each point as not
 * calibrated, which registers the step commands move, and the factory values of the analog
 * outputs. Calibration picks a table and its 16-bit or 10-bit status map once and builds
 * startValues with all mapped status bits set. command then reads the selected point from register
 * 60 and clears, sets or steps registers in the vector the caller passes. Calibration only holds
 * pointers into the shared tables.
 */
#include "tools/ctlsim/calibration.h"

#include <map>

namespace ctlsim {

// Which status bits show which point. Status bits are numbered across the status words: bit b
// of word w is 16 * w + b.
struct CalibrationStatusMap {
    // Point p of a run takes bit firstBit + p - firstPoint. For example, the MT560 run {100, 103,
    // 44} puts point 102 at bit 46, which is bit 14 of the third word.
    struct Run { // points firstPoint..lastPoint, one bit each from firstBit on
        int firstPoint;
        int lastPoint;
        int firstBit;
    };
    struct Group { // one point shown by several bits: an all-channel point takes its channels' bits
        int point;
        int firstBit;
        int count;
    };
    // reg is a register number, not an index into words, and bit is 0 to 15.
    struct WordBit { // a point shown by a bit of another word
        int point;
        int reg;
        int bit;
    };
    // Register number of each status word: index w holds bits 16 * w to 16 * w + 15.
    std::vector<int> words;
    std::vector<Run> runs;
    std::vector<Group> groups;
    std::vector<WordBit> others;
};

struct ModelCalibration {
    std::vector<QString> models; // folder names
    std::vector<int> liveValues; // what the steps move
    CalibrationStatusMap bits16;
    CalibrationStatusMap bits10; // no words: the model has one variant
    std::vector<std::pair<int, int>> outputPoints; // zero and gain points of the analog outputs
    // The panels keep a copy of their calibrations in the expansion flash.
    int flashCopyPoint = -1;
    int flashErasePoint = -1;
    int loadDefaultsPoint = -1;
};

namespace {

using Map = CalibrationStatusMap;
using Group = CalibrationStatusMap::Group;

constexpr int kPointRegister = 60;
// Asks bitsOf for every bit of a map; no 16-bit register value reads as -1.
constexpr int kEveryPoint = -1;

std::vector<int> registers(int first, int last)
{
    std::vector<int> v;
    for (int r = first; r <= last; ++r)
        v.push_back(r);
    return v;
}

// Zero points come first, then gains. For example, outputs(2010, 2012, 2, 100, 3100) gives (2010,
// 100), (2011, 100), (2012, 3100), (2013, 3100).
std::vector<std::pair<int, int>> outputs(int firstZero, int firstGain, int count, int zero, int gain)
{
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < count; ++i)
        v.push_back({firstZero + i, zero});
    for (int i = 0; i < count; ++i)
        v.push_back({firstGain + i, gain});
    return v;
}

// The gain 10 V 10 bit point and the all-channel points, each over its four channels' bits.
const std::vector<Group> kAllChannels = {
    {1, 0, 4},   {75, 36, 4}, {76, 40, 4}, {77, 12, 4}, {78, 16, 4}, {79, 28, 4},
    {80, 32, 4}, {81, 64, 4}, {82, 68, 4}, {83, 4, 4},  {84, 8, 4},  {85, 48, 4},
    {86, 52, 4}, {87, 20, 4}, {88, 24, 4}, {89, 56, 4}, {90, 60, 4}, {91, 72, 4},
};

// a is taken by value, so the shared kAllChannels stays unchanged.
std::vector<Group> withGroups(std::vector<Group> a, const std::vector<Group>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One status word, register 10058, holds points 43 to 46 on bits 4 to 7 and point 1 on bits 0 to
// 3.
const Map kTenBitInputs = {{10058}, {{43, 46, 4}}, {{1, 0, 4}}, {}};

const std::vector<ModelCalibration>& tables()
{
    // Fields are given in declaration order: folder names, live values, 16-bit map, 10-bit map and
    // output points, then the three flash points. The flash points stay -1 where they are omitted.
    static const std::vector<ModelCalibration> t = {
        {{QStringLiteral("MT560"), QStringLiteral("MT640")},
         registers(64, 67),
         {registers(1985, 1990),
          {{2, 41, 4}, {100, 103, 44}, {47, 74, 48}, {92, 95, 76}},
          withGroups(kAllChannels, {{104, 44, 4}}),
          {{96, 1001, 11}}},
         {},
         outputs(1156, 1160, 4, 100, 900),
         96,
         97,
         98},
        {{QStringLiteral("KR480x1"), QStringLiteral("KR480x2")},
         registers(64, 67),
         {registers(10085, 10090), {{2, 42, 4}, {47, 74, 48}, {92, 93, 76}}, kAllChannels, {}},
         kTenBitInputs,
         outputs(1073, 1077, 4, 0, 4000)},
        {{QStringLiteral("KR310")},
         registers(64, 67),
         {{10020, 10021}, {{1, 12, 0}}, {{13, 0, 4}, {14, 4, 4}, {15, 8, 4}}, {}},
         {},
         outputs(1060, 1061, 1, 0, 400)},
        {{QStringLiteral("KR470A"), QStringLiteral("KR470Ax1"), QStringLiteral("KR470AUC")},
         {62},
         {registers(245, 248), {{2, 52, 4}}, {{1, 0, 4}}, {}},
         {{258}, {{43, 44, 4}}, {{1, 0, 4}}, {}},
         outputs(2010, 2012, 2, 100, 3100)},
        {{QStringLiteral("RCQ900")},
         {62},
         {registers(353, 356), {{2, 52, 4}}, {{1, 0, 4}}, {}},
         {},
         outputs(2010, 2012, 2, 100, 3100)},
        {{QStringLiteral("QKR303")},
         registers(64, 67),
         {registers(265, 270), {{2, 42, 4}, {47, 74, 48}}, kAllChannels, {}},
         kTenBitInputs,
         outputs(2009, 2010, 1, 1000, 11000)},
    };
    return t;
}

// The first table that names the model wins. The returned pointer stays valid because the tables
// are static.
const ModelCalibration* findCalibration(const QString& model)
{
    for (const ModelCalibration& m : tables())
        for (const QString& name : m.models)
            if (name.compare(model, Qt::CaseInsensitive) == 0)
                return &m;
    return nullptr;
}

// The bits that show a point (or every point), by register.
std::map<int, uint16_t> bitsOf(const Map& map, int point)
{
    std::map<int, uint16_t> masks;
    auto add = [&](int firstBit, int count) {
        for (int n = firstBit; n < firstBit + count; ++n)
            masks[map.words[static_cast<size_t>(n / 16)]] |= static_cast<uint16_t>(1u << (n % 16));
    };
    const bool every = point == kEveryPoint;
    for (const Map::Run& run : map.runs) {
        if (every)
            add(run.firstBit, run.lastPoint - run.firstPoint + 1);
        else if (point >= run.firstPoint && point <= run.lastPoint)
            add(run.firstBit + point - run.firstPoint, 1);
    }
    for (const Group& g : map.groups)
        if (every || g.point == point)
            add(g.firstBit, g.count);
    for (const Map::WordBit& b : map.others)
        if (every || b.point == point)
            masks[b.reg] |= static_cast<uint16_t>(1u << b.bit);
    return masks;
}

// Sets or clears the masked bits of each register in regs, which must reach the highest register
// in masks.
void setBits(const std::map<int, uint16_t>& masks, bool set, std::vector<uint16_t>& regs)
{
    for (const auto& [r, mask] : masks) {
        uint16_t& word = regs[static_cast<size_t>(r)];
        word = set ? static_cast<uint16_t>(word | mask) : static_cast<uint16_t>(word & ~mask);
    }
}

} // namespace

bool hasInputVariants(const QString& model)
{
    const ModelCalibration* m = findCalibration(model);
    return m && !m->bits10.words.empty();
}

Calibration::Calibration(const QString& model, AnalogInputs inputs)
    : model_(findCalibration(model))
{
    if (!model_)
        return;
    // Asking for Bits10 on a model without both variants falls back to the 16-bit map.
    map_ = inputs == AnalogInputs::Bits10 && hasInputVariants(model) ? &model_->bits10 : &model_->bits16;
    std::map<int, uint16_t> values = bitsOf(*map_, kEveryPoint);
    // Status words without any mapped bit still start at 0; try_emplace leaves the existing masks
    // alone.
    for (int w : map_->words)
        values.try_emplace(w, 0);
    // Output points go in after the status bits and overwrite any equal register. The std::map
    // keeps startValues sorted by register.
    for (const auto& [r, v] : model_->outputPoints)
        values[r] = static_cast<uint16_t>(v);
    startValues_.assign(values.begin(), values.end());
}

void Calibration::command(uint16_t command, std::vector<uint16_t>& regs) const
{
    // regs must reach at least register 60, whose value selects the point for commands 1 and 2.
    const int point = regs[kPointRegister];
    int step = 0;
    switch (command) {
    case 1:
        if (!model_)
            break;
        if (point == model_->flashCopyPoint) {
            // Clearing the copy point's own bits shows the flash copy as done; erasing the flash
            // sets them again.
            setBits(bitsOf(*map_, point), false, regs);
        } else if (point == model_->flashErasePoint) {
            setBits(bitsOf(*map_, model_->flashCopyPoint), true, regs);
        } else if (point == model_->loadDefaultsPoint) {
            // The defaults are no calibration: every point is to be calibrated again; the
            // copy in the flash stays as it was.
            const std::map<int, uint16_t> every = bitsOf(*map_, kEveryPoint);
            // Only the status words are touched. Bits a map keeps in other registers, such as the
            // MT560's point 96 in register 1001, keep their state.
            for (int w : map_->words)
                if (const auto it = every.find(w); it != every.end())
                    regs[static_cast<size_t>(w)] |= it->second;
        }
        break;
    case 2:
        // Marks the selected point as calibrated; a point without bits changes nothing.
        if (model_)
            setBits(bitsOf(*map_, point), false, regs);
        break;
    case 3: step = 1; break;
    case 4: step = -1; break;
    case 5: step = 10; break;
    case 6: step = -10; break;
    default: break;
    }
    if (step == 0)
        return;
    // Without a table, the steps move these registers. The sum wraps, so 0 stepped by -1 becomes
    // 65535.
    static const std::vector<int> kAnyModel = {62, 64, 65, 66, 67};
    for (int r : model_ ? model_->liveValues : kAnyModel)
        regs[static_cast<size_t>(r)] = static_cast<uint16_t>(regs[static_cast<size_t>(r)] + step);
}

} // namespace ctlsim
