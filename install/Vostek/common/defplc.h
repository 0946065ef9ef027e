/* Controller data the ladder program works on.
 *
 * Every ladder source includes this file after defvar.h. Bit arrays are 16-bit words, bit
 * n - 1 of the whole array standing for operand n; coils write the Bobine... arrays, contacts
 * read the Contatti... arrays that the runtime copies from them after each scan.
 * Plain C90 (no stdint.h on the H8 toolchain): short is 16 bits, long 32 bits on every target.
 *
 * The generated source places NomePLC and TabUsciteInStop with "#pragma memory" lines; a
 * compiler that does not know them ignores them, and the image step finds both by name.
 */
#ifndef DEFPLC_H
#define DEFPLC_H

extern unsigned short IngressiDigitali[];      /* digital inputs */
extern unsigned short ContattiReleUscita[];    /* output relays as read by contacts */
extern unsigned short BobineReleUscita[];      /* output relays as written by coils */
extern unsigned short ContattiMarker[];        /* markers as read */
extern unsigned short BobineMarker[];          /* markers as written */
extern unsigned short ContattiReleBistabili[]; /* bistable relays as read */
extern unsigned short BobineReleBistabili[];   /* bistable relays as written */

/* Rung node bits (node n is bit n % 16 of word n / 16) and their state in the previous scan;
 * the sequential compile mode keeps its edge bits here too. */
extern unsigned short StatoNodi[];
extern unsigned short OldStatoNodi[];

extern short AreaVariabili[];                  /* VW variable words */
extern short Contatore[];                      /* counter values, index = counter number - 1 */
extern short PresetContatore[];                /* counter presets, index = counter number - 1 */
extern short PMV[];                            /* PMV words; a long word spans two of them */
extern const unsigned short TabMaskBitIO[];    /* TabMaskBitIO[b] == 1 << b, b = 0..15 */

/* Written by every generated ladder.c. */
extern const long TabUsciteInStop[];
extern const char NomePLC[80];

#endif
