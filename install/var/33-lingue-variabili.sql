-- Message of the variable window when the variable table cannot be rebuilt (the reason follows
-- on its own line). French and German carry the English wording.
BEGIN;
INSERT INTO Lingue VALUES (972, 'La tabella delle variabili NON è stata aggiornata; nomi e descrizioni sono rimasti invariati:', 'The variable table was NOT updated; names and descriptions were left unchanged:', 'The variable table was NOT updated; names and descriptions were left unchanged:', 'The variable table was NOT updated; names and descriptions were left unchanged:');
COMMIT;
