-- Message of the variable window when the variable table cannot be rebuilt (the reason follows
-- on its own line). French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (972, 'La tabella delle variabili NON è stata aggiornata; nomi e descrizioni sono rimasti invariati:', 'The variable table was NOT updated; names and descriptions were left unchanged:', 'La table des variables n''a PAS été mise à jour ; les noms et les descriptions n''ont pas été modifiés :', 'Die Variablentabelle wurde NICHT aktualisiert; Namen und Beschreibungen blieben unverändert:');
COMMIT;
