-- Messages of the main toolbar's commands when a test program cannot be started (the program
-- and the reason follow on their own lines). French and German carry the English wording.
BEGIN;
INSERT INTO Lingue VALUES (970, 'Impossibile avviare il programma:', 'The program cannot be started:', 'The program cannot be started:', 'The program cannot be started:');
INSERT INTO Lingue VALUES (975, 'L''impostazione non indica alcun programma (va impostata la variabile d''ambiente con il percorso del programma).', 'The setting names no program (set the environment variable to the program''s path).', 'The setting names no program (set the environment variable to the program''s path).', 'The setting names no program (set the environment variable to the program''s path).');
COMMIT;
