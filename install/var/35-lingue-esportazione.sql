-- Messages of the export of the built program (.lxbin) when it writes no file. French and German
-- carry the English wording.
BEGIN;
INSERT INTO Lingue VALUES (976, 'Il programma compilato manca o è incompleto: compilare di nuovo il progetto. Nessun file è stato esportato.', 'The built program is missing or incomplete: build the project again. No file was exported.', 'The built program is missing or incomplete: build the project again. No file was exported.', 'The built program is missing or incomplete: build the project again. No file was exported.');
INSERT INTO Lingue VALUES (977, 'Il programma NON è stato esportato; un file precedente con quel nome è rimasto invariato:', 'The program was NOT exported; an earlier file of that name was left unchanged:', 'The program was NOT exported; an earlier file of that name was left unchanged:', 'The program was NOT exported; an earlier file of that name was left unchanged:');
INSERT INTO Lingue VALUES (986, 'L''identificativo del tipo di PLC non è compreso fra 0 e 255: il programma non può essere esportato.', 'The PLC type''s identifier is not between 0 and 255: the program cannot be exported.', 'The PLC type''s identifier is not between 0 and 255: the program cannot be exported.', 'The PLC type''s identifier is not between 0 and 255: the program cannot be exported.');
COMMIT;
