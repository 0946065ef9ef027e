/* Runtime of the controller, linked into the firmware area.
 *
 * It holds the controller data of defplc.h and the calls of ptypeplc.h that a ladder program
 * makes, the helpers the H8 compiler calls for 32-bit multiply, divide and remainder (the cross
 * compiler has no library of its own for the H8S), memcpy and memset, and the scan loop.
 *
 * The firmware reaches the program area only through the entry table the linker script puts
 * right behind the program area's image header, so a firmware keeps working with every
 * program. Entry functions a sheet lacks (no "(Init)" area, say) are the empty defaults below;
 * the linker script takes them only where the program has none of its own.
 *
 * Plain C90 for the H8S: int is 16 bits, long 32, pointers 32.
 */
#include "defplc.h"
#include "ptypeplc.h"

typedef void (*EntryFunction)(void);

/* The program area's entry table (see the linker script). */
struct ProgramHead {
    unsigned long length;       /* image header, written by the build */
    unsigned long checksum;
    EntryFunction init;
    EntryFunction interrupt1;
    EntryFunction interrupt2;
    EntryFunction main;
    EntryFunction userInit;
    const char *name;           /* NomePLC */
    const long *outputsInStop;  /* TabUsciteInStop */
    const char *dataLoad;       /* initial values of the program's data */
    char *dataStart;
    char *dataEnd;
    char *bssStart;
    char *bssEnd;
};
extern const struct ProgramHead ProgramHead;

/* The firmware's own data, placed by the linker script. */
extern const char FirmwareDataLoad[];
extern char FirmwareDataStart[];
extern char FirmwareDataEnd[];

#define BIT_WORDS 64      /* 1024 operands per bit area */
#define NODE_WORDS 256    /* 4096 rung nodes and edge bits */
#define VW_WORDS 2000
#define SMW_WORDS 256
#define AIW_WORDS 8
#define AQW_WORDS 2
#define EEPROM_WORDS 512
#define TIMERS 64
#define COUNTERS 64
#define COMW_WORDS 64
#define PIDW_WORDS 64
#define PMV_WORDS 512
#define DISPW_WORDS 256

unsigned short IngressiDigitali[BIT_WORDS];
unsigned short ContattiReleUscita[BIT_WORDS];
unsigned short BobineReleUscita[BIT_WORDS];
unsigned short ContattiMarker[BIT_WORDS];
unsigned short BobineMarker[BIT_WORDS];
unsigned short ContattiReleBistabili[BIT_WORDS];
unsigned short BobineReleBistabili[BIT_WORDS];
unsigned short StatoNodi[NODE_WORDS];
unsigned short OldStatoNodi[NODE_WORDS];
short AreaVariabili[VW_WORDS];
short Contatore[COUNTERS];
short PresetContatore[COUNTERS];
short PMV[PMV_WORDS];
const unsigned short TabMaskBitIO[16] = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
    0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000
};

/* Further areas the word operands reach. */
static short SistemaWord[SMW_WORDS];
static short IngressiAnalogici[AIW_WORDS];
static short UsciteAnalogiche[AQW_WORDS];
static short Eeprom[EEPROM_WORDS];
static short ValoreTimer[TIMERS];
static short PresetTimer[TIMERS];
static short Comunicazione[COMW_WORDS];
static short ParametriPid[PIDW_WORDS];
static short Display[DISPW_WORDS];

/* Bit areas of the contacts that have no coil of their own. */
static unsigned short BitTimer[TIMERS / 16];
static unsigned short BitContatore[COUNTERS / 16];
static unsigned short SistemaMarker[BIT_WORDS];
static unsigned short Posizionamento[BIT_WORDS];
static unsigned short TaraturaPosizionamento[BIT_WORDS];
static unsigned short Allarmi[BIT_WORDS];

/* Timers and counters: which ran this scan, the counting coils' last state. */
static unsigned short TimerAttivo[TIMERS / 16];
static unsigned short TimerUsato[TIMERS / 16];
static unsigned char TimerBase[TIMERS];
static unsigned short TimerTick[TIMERS];
static unsigned short BobinaContatore[COUNTERS / 16];
static unsigned short BobinaContatoreScansione[COUNTERS / 16];

static volatile unsigned short Tick10ms; /* advanced by the 10 ms timer interrupt */
static unsigned short UltimoTick;
static volatile unsigned char InterruptLadder;

/* ---- Helpers of the compiler ---- */

void *memcpy(void *to, const void *from, unsigned long n)
{
    char *d = (char *) to;
    const char *s = (const char *) from;
    while (n--)
        *d++ = *s++;
    return to;
}

void *memset(void *to, int value, unsigned long n)
{
    char *d = (char *) to;
    while (n--)
        *d++ = (char) value;
    return to;
}

/* Shift and add: the compiler would call this very function for a 32-bit '*'. */
long __mulsi3(long a, long b)
{
    unsigned long x = (unsigned long) a, y = (unsigned long) b, r = 0;
    while (y) {
        if (y & 1)
            r += x;
        x <<= 1;
        y >>= 1;
    }
    return (long) r;
}

/* Shift and subtract; a division by 0 gives 0 and leaves the dividend as remainder. */
static unsigned long divideUnsigned(unsigned long n, unsigned long d, unsigned long *remainder)
{
    unsigned long q = 0, r = 0;
    int bit;
    if (d == 0) {
        *remainder = n;
        return 0;
    }
    for (bit = 31; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= 1UL << bit;
        }
    }
    *remainder = r;
    return q;
}

unsigned long __udivsi3(unsigned long a, unsigned long b)
{
    unsigned long r;
    return divideUnsigned(a, b, &r);
}

unsigned long __umodsi3(unsigned long a, unsigned long b)
{
    unsigned long r;
    divideUnsigned(a, b, &r);
    return r;
}

long __divsi3(long a, long b)
{
    unsigned long r;
    unsigned long q = divideUnsigned(a < 0 ? 0UL - (unsigned long) a : (unsigned long) a,
                                     b < 0 ? 0UL - (unsigned long) b : (unsigned long) b, &r);
    return (a < 0) != (b < 0) ? -(long) q : (long) q;
}

long __modsi3(long a, long b)
{
    unsigned long r;
    divideUnsigned(a < 0 ? 0UL - (unsigned long) a : (unsigned long) a,
                   b < 0 ? 0UL - (unsigned long) b : (unsigned long) b, &r);
    return a < 0 ? -(long) r : (long) r;
}

/* ---- Bits ---- */

static unsigned char bitAt(const unsigned short *words, int wordCount, int bit)
{
    if (bit < 0 || bit / 16 >= wordCount)
        return 0;
    return (unsigned char) ((words[bit / 16] & TabMaskBitIO[bit % 16]) != 0);
}

static void setBitAt(unsigned short *words, int wordCount, int bit)
{
    if (bit >= 0 && bit / 16 < wordCount)
        words[bit / 16] |= TabMaskBitIO[bit % 16];
}

static void clearBitAt(unsigned short *words, int wordCount, int bit)
{
    if (bit >= 0 && bit / 16 < wordCount)
        words[bit / 16] &= (unsigned short) ~TabMaskBitIO[bit % 16];
}

/* Operand n (from 1) of a bit area. */
#define OPERAND(area, n) bitAt(area, (int) (sizeof area / sizeof area[0]), (n) - 1)
#define SET_OPERAND(area, n) setBitAt(area, (int) (sizeof area / sizeof area[0]), (n) - 1)
#define CLEAR_OPERAND(area, n) clearBitAt(area, (int) (sizeof area / sizeof area[0]), (n) - 1)

/* ---- Word operands: sub-range and value ---- */

static short *wordCell(short *area, int count, long index)
{
    return index >= 0 && index < count ? &area[index] : (short *) 0;
}

static short *operandWord(int subRange, long value)
{
    switch (subRange) {
    case 1: return wordCell(AreaVariabili, VW_WORDS, value);
    case 2: return wordCell(SistemaWord, SMW_WORDS, value);
    case 3: return wordCell(IngressiAnalogici, AIW_WORDS, value);
    case 4: return wordCell(UsciteAnalogiche, AQW_WORDS, value);
    case 5: return wordCell(Eeprom, EEPROM_WORDS, value);
    case 6: return wordCell(ValoreTimer, TIMERS, value - 1);
    case 7: return wordCell(PresetTimer, TIMERS, value - 1);
    case 8: return wordCell(Comunicazione, COMW_WORDS, value);
    case 9: return wordCell(ParametriPid, PIDW_WORDS, value);
    case 10: return wordCell(Contatore, COUNTERS, value - 1);
    case 11: return wordCell(PresetContatore, COUNTERS, value - 1);
    case 13: return wordCell(Display, DISPW_WORDS, value);
    default: return (short *) 0;
    }
}

/* A PMV long word spans words v and v + 1, high word first, as the inline code reads it. */
static long *pmvLong(long value)
{
    return value >= 0 && value + 1 < PMV_WORDS ? (long *) (PMV + value) : (long *) 0;
}

static long readOperand(int subRange, long value)
{
    short *w;
    long *l;
    if (subRange == 0)
        return value;
    if (subRange == 12) {
        l = pmvLong(value);
        return l ? *l : 0;
    }
    w = operandWord(subRange, value);
    return w ? (long) *w : 0;
}

static void writeOperand(int subRange, long value, long data)
{
    short *w;
    long *l;
    if (subRange == 12) {
        l = pmvLong(value);
        if (l)
            *l = data;
        return;
    }
    w = operandWord(subRange, value);
    if (w)
        *w = (short) data;
}

/* ---- Rung nodes ---- */

void ResetNodi(int firstWord, int wordCount)
{
    int i;
    for (i = 0; i < wordCount; ++i)
        if (firstWord + i >= 0 && firstWord + i < NODE_WORDS)
            StatoNodi[firstWord + i] = 0;
}

unsigned char Nodo(int node) { return bitAt(StatoNodi, NODE_WORDS, node); }
void NodoSet(int node) { setBitAt(StatoNodi, NODE_WORDS, node); }
unsigned char Pna(int node) { return (unsigned char) (Nodo(node) && !bitAt(OldStatoNodi, NODE_WORDS, node)); }
unsigned char Nna(int node) { return (unsigned char) (!Nodo(node) && bitAt(OldStatoNodi, NODE_WORDS, node)); }

/* The inline arithmetic of the compile modes runs with the ladder interrupts held. */
void DisabilitaInterruptLadder(void) { InterruptLadder = 0; }
void AbilitaInterruptLadder(void) { InterruptLadder = 1; }

/* ---- Bit contacts ---- */

/* The open and the closed contact of operand n of a bit area. */
#define BIT_CONTACTS(code, area) \
    unsigned char code##na(int n) { return OPERAND(area, n); } \
    unsigned char code##nc(int n) { return (unsigned char) !OPERAND(area, n); }

BIT_CONTACTS(I, IngressiDigitali)
BIT_CONTACTS(Q, ContattiReleUscita)
BIT_CONTACTS(M, ContattiMarker)
BIT_CONTACTS(B, ContattiReleBistabili)
BIT_CONTACTS(T, BitTimer)
BIT_CONTACTS(C, BitContatore)
BIT_CONTACTS(SM, SistemaMarker)
BIT_CONTACTS(POS, Posizionamento)
BIT_CONTACTS(TunePOS, TaraturaPosizionamento)
BIT_CONTACTS(AL, Allarmi)

/* ---- Word contacts ---- */

unsigned char BITna(int subRange, long value, int bit)
{
    return (unsigned char) (bit >= 0 && bit < 16 && (readOperand(subRange, value) & TabMaskBitIO[bit]) != 0);
}

unsigned char BITnc(int subRange, long value, int bit) { return (unsigned char) !BITna(subRange, value, bit); }

unsigned char IFna(int subRange1, long value1, int comparison, int subRange2, long value2)
{
    long a = readOperand(subRange1, value1), b = readOperand(subRange2, value2);
    switch (comparison) {
    case 0: return (unsigned char) (a == b);
    case 1: return (unsigned char) (a != b);
    case 2: return (unsigned char) (a > b);
    case 3: return (unsigned char) (a < b);
    case 4: return (unsigned char) (a >= b);
    case 5: return (unsigned char) (a <= b);
    default: return 0;
    }
}

/* ---- Coils ---- */

void QSet(int n) { SET_OPERAND(BobineReleUscita, n); }
void MSet(int n) { SET_OPERAND(BobineMarker, n); }
void BSet(int n) { SET_OPERAND(BobineReleBistabili, n); }

/* Timer n counts time-base units while its coil stays on; its contact closes at the preset. */
void TSet(int n, int timeBase, int presetSubRange, long preset)
{
    short *value = wordCell(ValoreTimer, TIMERS, n - 1);
    if (!value)
        return;
    PresetTimer[n - 1] = (short) readOperand(presetSubRange, preset);
    TimerBase[n - 1] = (unsigned char) timeBase;
    SET_OPERAND(TimerAttivo, n);
    SET_OPERAND(TimerUsato, n);
    if (*value >= PresetTimer[n - 1])
        SET_OPERAND(BitTimer, n);
}

/* Counter n counts the rising edges of its coil, up, down or by the sign of the preset. */
void CSet(int n, int direction, int presetSubRange, long preset)
{
    short *value = wordCell(Contatore, COUNTERS, n - 1);
    long limit;
    if (!value)
        return;
    limit = readOperand(presetSubRange, preset);
    PresetContatore[n - 1] = (short) limit;
    SET_OPERAND(BobinaContatoreScansione, n);
    if (!OPERAND(BobinaContatore, n)) {
        if (direction == 1 || (direction == 2 && limit < 0))
            --*value;
        else
            ++*value;
    }
    if ((direction == 1 && *value <= 0) || (direction != 1 && *value >= limit))
        SET_OPERAND(BitContatore, n);
    else
        CLEAR_OPERAND(BitContatore, n);
}

void MOVSet(int destSubRange, long dest, int srcSubRange, long src)
{
    writeOperand(destSubRange, dest, readOperand(srcSubRange, src));
}

void FMSet(int destSubRange, long dest, int subRange1, long value1, int op, int subRange2, long value2)
{
    long a = readOperand(subRange1, value1), b = readOperand(subRange2, value2), r;
    switch (op) {
    case 0: r = a + b; break;
    case 1: r = a - b; break;
    case 2: r = a * b; break;
    case 3: r = b ? a / b : 0; break;
    case 4: r = a | b; break;
    case 5: r = a & b; break;
    case 6: r = a ^ b; break;
    case 7: r = a << (int) b; break;
    case 8: r = (subRange1 == 12 ? a : (a & 0x0000FFFFL)) >> (int) b; break;
    default: return;
    }
    DisabilitaInterruptLadder();
    writeOperand(destSubRange, dest, r);
    AbilitaInterruptLadder();
}

/* Serial and panel calls: their drivers live in the controller's own firmware parts; the
 * runtime keeps what the program last asked for in the communication words. */
static const char *UltimoTesto;

void TXSet(const char *text) { UltimoTesto = text; }

void MBMSet(int idSubRange, long id, int readWrite, int regSubRange, long reg, int subRange, long value)
{
    Comunicazione[0] = (short) readOperand(idSubRange, id);
    Comunicazione[1] = (short) readWrite;
    Comunicazione[2] = (short) readOperand(regSubRange, reg);
    if (readWrite)
        Comunicazione[3] = (short) readOperand(subRange, value);
    else
        writeOperand(subRange, value, Comunicazione[3]);
}

void PIDSet(int n, int subRange1, long value1, int subRange2, long value2, int subRange3, long value3)
{
    short *out = wordCell(ParametriPid, PIDW_WORDS, (long) n * 3);
    if (!out || n * 3 + 2 >= PIDW_WORDS)
        return;
    out[0] = (short) readOperand(subRange1, value1);
    out[1] = (short) readOperand(subRange2, value2);
    out[2] = (short) readOperand(subRange3, value3);
}

void INPUTSet(int subRange, long value, int countSubRange, long count, const char *prompt)
{
    UltimoTesto = prompt;
    Display[0] = (short) readOperand(countSubRange, count);
    Display[1] = (short) readOperand(subRange, value);
}

/* ---- Defaults of the entry functions (taken only where the program has none) ---- */

void DefaultLadderInit(void) {}
void DefaultLadderInterrupt1(void) {}
void DefaultLadderInterrupt2(void) {}
void DefaultLadderMain(void) {}
void DefaultUserInit(void) {}

/* ---- Scan ---- */

static void copyWords(unsigned short *to, const unsigned short *from, int count)
{
    memcpy(to, from, (unsigned long) count * sizeof to[0]);
}

static void advanceTimers(void)
{
    static const unsigned short ticksPerUnit[3] = {1, 10, 100};
    unsigned short elapsed = (unsigned short) (Tick10ms - UltimoTick);
    int i;
    UltimoTick = (unsigned short) (UltimoTick + elapsed);
    for (i = 0; i < TIMERS; ++i) {
        if (!bitAt(TimerAttivo, TIMERS / 16, i)) {
            ValoreTimer[i] = 0;
            TimerTick[i] = 0;
            clearBitAt(BitTimer, TIMERS / 16, i);
            continue;
        }
        TimerTick[i] = (unsigned short) (TimerTick[i] + elapsed);
        while (TimerTick[i] >= ticksPerUnit[TimerBase[i] < 3 ? TimerBase[i] : 0]) {
            TimerTick[i] = (unsigned short) (TimerTick[i] - ticksPerUnit[TimerBase[i] < 3 ? TimerBase[i] : 0]);
            if (ValoreTimer[i] < 32767)
                ++ValoreTimer[i];
        }
    }
    memset(TimerAttivo, 0, sizeof TimerAttivo);
}

static void outputsInStop(void)
{
    const long *table = ProgramHead.outputsInStop;
    BobineReleUscita[0] = (unsigned short) (table[0] & 0xFFFF);
    BobineReleUscita[1] = (unsigned short) ((unsigned long) table[0] >> 16);
    copyWords(ContattiReleUscita, BobineReleUscita, BIT_WORDS);
}

/* One scan: the program writes the coils afresh; contacts read them from the next scan on. */
void Scansione(void)
{
    memset(BobineReleUscita, 0, sizeof BobineReleUscita);
    memset(BobineMarker, 0, sizeof BobineMarker);
    memset(BobinaContatoreScansione, 0, sizeof BobinaContatoreScansione);
    ProgramHead.main();
    copyWords(ContattiReleUscita, BobineReleUscita, BIT_WORDS);
    copyWords(ContattiMarker, BobineMarker, BIT_WORDS);
    copyWords(ContattiReleBistabili, BobineReleBistabili, BIT_WORDS);
    copyWords(OldStatoNodi, StatoNodi, NODE_WORDS);
    copyWords(BobinaContatore, BobinaContatoreScansione, COUNTERS / 16);
    advanceTimers();
}

/* The 10 ms timer interrupt and the second ladder interrupt. */
void __attribute__((interrupt_handler)) InterruptTimer10ms(void)
{
    ++Tick10ms;
    if (InterruptLadder)
        ProgramHead.interrupt1();
}

void __attribute__((interrupt_handler)) InterruptEsterno(void)
{
    if (InterruptLadder)
        ProgramHead.interrupt2();
}

static void startData(void)
{
    const char *from = FirmwareDataLoad;
    char *to;
    for (to = FirmwareDataStart; to < FirmwareDataEnd; ++to)
        *to = *from++;
    from = ProgramHead.dataLoad;
    for (to = ProgramHead.dataStart; to < ProgramHead.dataEnd; ++to)
        *to = *from++;
    for (to = ProgramHead.bssStart; to < ProgramHead.bssEnd; ++to)
        *to = 0;
}

/* Reset entry of the firmware: data, the program's own start, then the scan for ever. The
 * controller's monitor stops the scan (STOP) by holding the outputs of the stop table. */
volatile unsigned char InStop;

void Avvio(void)
{
    startData();
    ProgramHead.userInit();
    ProgramHead.init();
    AbilitaInterruptLadder();
    for (;;) {
        if (InStop)
            outputsInStop();
        else
            Scansione();
    }
}
