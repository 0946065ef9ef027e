; Boot kernel at the start of the memory image (at most 4096 bytes): it starts the firmware
; through the start address in the firmware area's head.
	.h8300s
	.section .text
	.global	_start
_start:
	.long	0		; image header, written by the build
	.long	0
	mov.l	#0xFFFF00,er7	; stack at the top of the on-chip RAM
	mov.l	@0x1008:32,er0	; the firmware's start
	jmp	@er0
	.ascii	"Ladrix40 kernel"
	.byte	0
	.end
