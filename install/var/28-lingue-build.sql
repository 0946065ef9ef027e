-- Texts of the build step: progress and result on the status panel, its messages, and our own
-- texts of its failures (20xx). French and German are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording.
BEGIN;
INSERT INTO Lingue ("Indice", "Italiano", "Inglese", "Francese", "Tedesco") VALUES
 (2, 'Compilazione', 'Build', 'Build', 'Build'),
 (31, 'La compilazione non è riuscita.', 'The build failed.', 'The build failed.', 'The build failed.'),
 (33, 'Compilazione terminata.', 'Build finished.', 'Build finished.', 'Build finished.'),
 (66, 'Dimensione del programma: ', 'Program size: ', 'Program size: ', 'Program size: '),
 (68, 'Il programma è troppo grande per la memoria del PLC o usa più nodi di quanti il PLC ne consenta.', 'The program is too large for the controller''s memory or uses more nodes than the controller allows.', 'The program is too large for the controller''s memory or uses more nodes than the controller allows.', 'The program is too large for the controller''s memory or uses more nodes than the controller allows.'),
 (785, 'Compilazione del programma in corso...', 'Building the program...', 'Building the program...', 'Building the program...'),
 (786, 'Errore di compilazione', 'Build error', 'Build error', 'Build error'),
 (792, 'Nodi usati:', 'Nodes used:', 'Nodes used:', 'Nodes used:'),
 (828, 'un''istruzione C errata nel commento di una bobina "c"', 'a wrong C statement in the comment of a "c" coil', 'a wrong C statement in the comment of a "c" coil', 'a wrong C statement in the comment of a "c" coil'),
 (855, 'La tabella dei messaggi non è stata prodotta: controllare messaggi.s20.', 'The message table was not produced: check messaggi.s20.', 'The message table was not produced: check messaggi.s20.', 'The message table was not produced: check messaggi.s20.'),
 (878, 'Errore nel programma ladder. Cause possibili:', 'Error in the ladder program. Possible causes:', 'Error in the ladder program. Possible causes:', 'Error in the ladder program. Possible causes:'),
 (879, 'un programma troppo grande per la memoria del PLC', 'a program too large for the controller''s memory', 'a program too large for the controller''s memory', 'a program too large for the controller''s memory'),
 (2005, 'Il linker non ha lasciato il file map, o lo ha lasciato vuoto: non si può sapere se la compilazione è riuscita.', 'The linker left no map file, or an empty one: there is no telling whether the build succeeded.', 'L''éditeur de liens n''a laissé aucun fichier map, ou un fichier vide : impossible de savoir si la compilation a réussi.', 'Der Linker hat keine Map-Datei hinterlassen, oder eine leere: Es lässt sich nicht sagen, ob die Übersetzung gelungen ist.'),
 (2006, 'È in corso una compilazione: attendere che termini (Esc ferma lo strumento in esecuzione).', 'A build is running: wait until it ends (Esc stops the running tool).', 'Une compilation est en cours : attendez qu''elle se termine (Échap arrête l''outil en cours).', 'Eine Übersetzung läuft: Warten Sie, bis sie endet (Esc hält das laufende Werkzeug an).'),
 (2007, 'Lo strumento non ha potuto lavorare (codice di uscita 2):', 'The tool could not work (exit code 2):', 'L''outil n''a pas pu travailler (code de sortie 2) :', 'Das Werkzeug konnte nicht arbeiten (Exit-Code 2):'),
 (2008, 'I sorgenti C del programma non sono stati scritti:', 'The C sources of the program could not be written:', 'Les sources C du programme n''ont pas pu être écrites :', 'Die C-Quellen des Programms konnten nicht geschrieben werden:'),
 (2009, 'Un file immagine non è come la compilazione lo attende:', 'An image file is not as the build expects it:', 'Un fichier image n''est pas tel que la compilation l''attend :', 'Eine Abbilddatei ist nicht so, wie die Übersetzung sie erwartet:'),
 (2010, 'Un file della compilazione non può essere letto o scritto:', 'A file of the build could not be read or written:', 'Un fichier de la compilation n''a pas pu être lu ou écrit :', 'Eine Datei der Übersetzung konnte nicht gelesen oder geschrieben werden:'),
 (2022, 'Compilazione interrotta.', 'Compile stopped.', 'Compilation interrompue.', 'Kompilierung abgebrochen.');
COMMIT;
