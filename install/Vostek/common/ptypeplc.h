/* Prototypes of the runtime calls a generated ladder program makes.
 *
 * Contacts answer non-zero when they pass; coils act. The call names are the instruction code
 * followed by "na" (open contact), "nc" (closed contact) or "Set" (coil). Operand instructions
 * take the operand number first; parameters follow as sub-range, value pairs, a sub-range alone
 * where the parameter carries no value (time base, direction, bit number, comparison,
 * operator, read/write), and a text where the cell's comment is passed.
 */
#ifndef PTYPEPLC_H
#define PTYPEPLC_H

/* Rung nodes */
void ResetNodi(int firstWord, int wordCount);
unsigned char Nodo(int node);
void NodoSet(int node);
unsigned char Pna(int node);  /* node rose since the previous scan */
unsigned char Nna(int node);  /* node fell since the previous scan */

void DisabilitaInterruptLadder(void);
void AbilitaInterruptLadder(void);

/* Bit contacts of operand n */
unsigned char Ina(int n);
unsigned char Inc(int n);
unsigned char Qna(int n);
unsigned char Qnc(int n);
unsigned char Mna(int n);
unsigned char Mnc(int n);
unsigned char Bna(int n);
unsigned char Bnc(int n);
unsigned char Tna(int n);
unsigned char Tnc(int n);
unsigned char Cna(int n);
unsigned char Cnc(int n);
unsigned char SMna(int n);
unsigned char SMnc(int n);
unsigned char POSna(int n);
unsigned char POSnc(int n);
unsigned char TunePOSna(int n);
unsigned char TunePOSnc(int n);
unsigned char ALna(int n);
unsigned char ALnc(int n);

/* Word contacts */
unsigned char BITna(int subRange, long value, int bit);
unsigned char BITnc(int subRange, long value, int bit);
unsigned char IFna(int subRange1, long value1, int comparison, int subRange2, long value2);

/* Coils */
void QSet(int n);
void MSet(int n);
void BSet(int n);
void TSet(int n, int timeBase, int presetSubRange, long preset);
void CSet(int n, int direction, int presetSubRange, long preset);
void MOVSet(int destSubRange, long dest, int srcSubRange, long src);
void FMSet(int destSubRange, long dest, int subRange1, long value1, int op, int subRange2, long value2);
void TXSet(const char *text);
void MBMSet(int idSubRange, long id, int readWrite, int regSubRange, long reg, int subRange, long value);
void PIDSet(int n, int subRange1, long value1, int subRange2, long value2, int subRange3, long value3);
void INPUTSet(int subRange, long value, int countSubRange, long count, const char *prompt);

/* Functions of the generated program that the runtime and the panel main area call */
void LadderInit(void);
void LadderInterrupt1(void);
void LadderInterrupt2(void);
void LadderMain(void);
void Ladder1(void);
void Ladder2(void);
void Ladder3(void);

#endif
