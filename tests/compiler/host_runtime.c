/* A small host runtime for generated ladder programs: the controller's data and calls, and a
 * scan loop driven from standard input. Each input line is one scan: the digital inputs as a
 * hexadecimal number (input 1 = bit 0). After the scan it prints the output relay and marker
 * words in hexadecimal. Coils are written afresh every scan; contacts of outputs and markers
 * read the previous scan's coils, as on the controller. */
#include "defvar.h"
#include "defplc.h"
#include "ptypeplc.h"

#include <stdio.h>
#include <string.h>

/* Each bit area holds 64 words of 16 bits, which is operands 1 to 1024. */
#define WORDS 64

unsigned short IngressiDigitali[WORDS];
/* Coils and contacts are separate copies. The program sets coil bits during a scan and reads
   contact bits, which main fills from the coils only after the scan. */
unsigned short ContattiReleUscita[WORDS];
unsigned short BobineReleUscita[WORDS];
unsigned short ContattiMarker[WORDS];
unsigned short BobineMarker[WORDS];
unsigned short ContattiReleBistabili[WORDS];
unsigned short BobineReleBistabili[WORDS];
/* One bit per node. OldStatoNodi keeps the previous scan's node bits for the edge tests. */
unsigned short StatoNodi[2048];
unsigned short OldStatoNodi[2048];
short AreaVariabili[2000];
short Contatore[64];
short PresetContatore[64];
short PMV[512];
/* Masks indexed by bit position within a word. */
const unsigned short TabMaskBitIO[16] = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
    0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000};

/* Bit n lives in word n/16 at bit n%16, so n = 17 reads bit 1 of word 1. */
static unsigned char bitOf(const unsigned short *a, int n) { return (unsigned char)((a[n / 16] >> (n % 16)) & 1); }
/* Operands count from 1, so operand 1 is bit 0. Numbers below 1 read as off, and setOperand
   ignores them. */
static unsigned char operand(const unsigned short *a, int n) { return n >= 1 ? bitOf(a, n - 1) : 0; }
static void setOperand(unsigned short *a, int n) { if (n >= 1) a[(n - 1) / 16] |= (unsigned short)(1u << ((n - 1) % 16)); }

void ResetNodi(int firstWord, int wordCount) { memset(&StatoNodi[firstWord], 0, (size_t)wordCount * sizeof StatoNodi[0]); }
unsigned char Nodo(int node) { return bitOf(StatoNodi, node); }
/* Node numbers index bits directly from 0, unlike operands. */
void NodoSet(int node) { StatoNodi[node / 16] |= (unsigned short)(1u << (node % 16)); }
/* A rising edge is a node set now and clear in the previous scan; Nna tests the falling edge. */
unsigned char Pna(int node) { return Nodo(node) && !bitOf(OldStatoNodi, node); }
unsigned char Nna(int node) { return !Nodo(node) && bitOf(OldStatoNodi, node); }
void DisabilitaInterruptLadder(void) {}
void AbilitaInterruptLadder(void) {}

unsigned char Ina(int n) { return operand(IngressiDigitali, n); }
unsigned char Inc(int n) { return !operand(IngressiDigitali, n); }
unsigned char Qna(int n) { return operand(ContattiReleUscita, n); }
unsigned char Qnc(int n) { return !operand(ContattiReleUscita, n); }
unsigned char Mna(int n) { return operand(ContattiMarker, n); }
unsigned char Mnc(int n) { return !operand(ContattiMarker, n); }
unsigned char Bna(int n) { return operand(ContattiReleBistabili, n); }
unsigned char Bnc(int n) { return !operand(ContattiReleBistabili, n); }
void QSet(int n) { setOperand(BobineReleUscita, n); }
void MSet(int n) { setOperand(BobineMarker, n); }
void BSet(int n) { setOperand(BobineReleBistabili, n); }

/* Sub-range 0 is the value itself and 1 is an index into AreaVariabili. Sub-ranges 10 and 11 take
   a counter number counted from 1, and any other sub-range reads 0. */
static long wordOperand(int subRange, long value)
{
    switch (subRange) {
    case 0: return value;
    case 1: return AreaVariabili[value];
    case 10: return Contatore[value - 1];
    case 11: return PresetContatore[value - 1];
    default: return 0;
    }
}

unsigned char IFna(int subRange1, long value1, int comparison, int subRange2, long value2)
{
    long a = wordOperand(subRange1, value1), b = wordOperand(subRange2, value2);
    /* Codes 0 to 5 are ==, !=, >, <, >= and <=, and an unknown code gives false. For example, VW1
       = 150 against the constant 100 with code 2 gives true. */
    switch (comparison) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a > b;
    case 3: return a < b;
    case 4: return a >= b;
    case 5: return a <= b;
    default: return 0;
    }
}

int main(void)
{
    unsigned long inputs;
    /* Reading stops at the end of input or at the first token that is not hexadecimal. */
    while (scanf("%lx", &inputs) == 1) {
        /* Inputs 1 to 16 go in word 0 and 17 to 32 in word 1. The low byte is also copied into
           AreaVariabili[1], the word the compare rung reads. */
        IngressiDigitali[0] = (unsigned short)(inputs & 0xFFFF);
        IngressiDigitali[1] = (unsigned short)(inputs >> 16);
        AreaVariabili[1] = (short)(inputs & 0xFF);
        /* Output and marker coils start clear each scan, so a coil that no rung sets this scan is
           off. */
        memset(BobineReleUscita, 0, sizeof BobineReleUscita);
        memset(BobineMarker, 0, sizeof BobineMarker);
        LadderMain();
        /* These copies happen after the scan, so contacts and edge tests in the next scan see this
           scan's results. */
        memcpy(ContattiReleUscita, BobineReleUscita, sizeof BobineReleUscita);
        memcpy(ContattiMarker, BobineMarker, sizeof BobineMarker);
        memcpy(OldStatoNodi, StatoNodi, sizeof StatoNodi);
        /* Only the first word of each area is printed: outputs and markers 1 to 16, as four hex
           digits each. */
        printf("%04x %04x\n", BobineReleUscita[0], BobineMarker[0]);
    }
    return 0;
}
