-- Messages of the main toolbar's commands when a test program cannot be started (the program
-- and the reason follow on their own lines). French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue VALUES (970, 'Impossibile avviare il programma:', 'The program cannot be started:', 'Le programme ne peut pas être lancé :', 'Das Programm kann nicht gestartet werden:');
INSERT INTO Lingue VALUES (975, 'L''impostazione non indica alcun programma (va impostata la variabile d''ambiente con il percorso del programma).', 'The setting names no program (set the environment variable to the program''s path).', 'Le paramètre ne nomme aucun programme (mettez le chemin du programme dans la variable d''environnement).', 'Die Einstellung nennt kein Programm (tragen Sie den Pfad des Programms in die Umgebungsvariable ein).');
COMMIT;
