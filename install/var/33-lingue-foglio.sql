-- Messages of the ladder sheet window. French and German carry the English wording.
BEGIN;
INSERT INTO Lingue VALUES (941, 'Il foglio non può superare 32767 righe', 'The sheet cannot grow beyond 32767 rows', 'The sheet cannot grow beyond 32767 rows', 'The sheet cannot grow beyond 32767 rows');
INSERT INTO Lingue VALUES (942, 'Il comando non è stato completato:', 'The command could not be completed:', 'The command could not be completed:', 'The command could not be completed:');
COMMIT;
