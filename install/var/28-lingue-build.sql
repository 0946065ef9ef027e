-- Texts of the build step: progress and result on the status panel, its messages, and our own
-- texts of its failures (20xx). French and German repeat the English wording.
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
 (2005, 'Il linker non ha lasciato il file map, o lo ha lasciato vuoto: non si può sapere se la compilazione è riuscita.', 'The linker left no map file, or an empty one: there is no telling whether the build succeeded.', 'The linker left no map file, or an empty one: there is no telling whether the build succeeded.', 'The linker left no map file, or an empty one: there is no telling whether the build succeeded.'),
 (2006, 'È in corso una compilazione: attendere che termini (Esc ferma lo strumento in esecuzione).', 'A build is running: wait until it ends (Esc stops the running tool).', 'A build is running: wait until it ends (Esc stops the running tool).', 'A build is running: wait until it ends (Esc stops the running tool).'),
 (2007, 'Lo strumento non ha potuto lavorare (codice di uscita 2):', 'The tool could not work (exit code 2):', 'The tool could not work (exit code 2):', 'The tool could not work (exit code 2):'),
 (2008, 'I sorgenti C del programma non sono stati scritti:', 'The C sources of the program could not be written:', 'The C sources of the program could not be written:', 'The C sources of the program could not be written:'),
 (2009, 'Un file immagine non è come la compilazione lo attende:', 'An image file is not as the build expects it:', 'An image file is not as the build expects it:', 'An image file is not as the build expects it:'),
 (2010, 'Un file della compilazione non può essere letto o scritto:', 'A file of the build could not be read or written:', 'A file of the build could not be read or written:', 'A file of the build could not be read or written:');
COMMIT;
