; Stand-in boot loader: the boot-loader update sends it as Prg.bin. It marks its place only; a
; real controller needs the maker's boot loader.
	.h8300s
	.section .text
	.global	_start
_start:
	mov.l	#0xFFFF00,er7
	sleep
	bra	_start
	.ascii	"Ladrix40 stand-in boot loader"
	.byte	0
	.end
