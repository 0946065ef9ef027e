-- Message of the start-up when the program cannot start (the file or folder and the system's
-- reason follow on their own line). French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (912, 'Ladrix40 non può essere avviato:', 'Ladrix40 cannot start:', 'Ladrix40 ne peut pas démarrer :', 'Ladrix40 kann nicht gestartet werden:');
COMMIT;
