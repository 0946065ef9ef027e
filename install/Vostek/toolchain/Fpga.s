; Configuration image of the MT560's expansion logic: its name and an empty design.
	.section .text
	.ascii	"Ladrix40 MT560 expansion logic"
	.byte	0
	.fill	4065,1,0xFF
	.end
