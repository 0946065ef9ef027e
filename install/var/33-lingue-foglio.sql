-- Messages of the ladder sheet window. French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (941, 'Il foglio non può superare 32767 righe', 'The sheet cannot grow beyond 32767 rows', 'La feuille ne peut pas dépasser 32767 lignes', 'Das Blatt kann nicht über 32767 Zeilen hinaus wachsen');
INSERT INTO Lingue VALUES (942, 'Il comando non è stato completato:', 'The command could not be completed:', 'La commande n''a pas pu être exécutée :', 'Der Befehl konnte nicht ausgeführt werden:');
COMMIT;
