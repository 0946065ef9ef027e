-- Texts of the ladder compiler: connection check messages and the compile status.
-- French and German repeat the English wording.
BEGIN;
INSERT INTO Lingue ("Indice", "Italiano", "Inglese", "Francese", "Tedesco") VALUES
 (857, 'Errore di connessione', 'Connection error', 'Connection error', 'Connection error'),
 (858, 'Collegamento errato. Continuare la compilazione?', 'Faulty connection. Continue compiling?', 'Faulty connection. Continue compiling?', 'Faulty connection. Continue compiling?'),
 (859, 'Elemento senza tipo o contatto nell''ultima colonna: la compilazione si ferma.', 'Element without a type or contact in the last column: the compile stops.', 'Element without a type or contact in the last column: the compile stops.', 'Element without a type or contact in the last column: the compile stops.'),
 (877, 'Compilazione in corso...', 'Compiling...', 'Compiling...', 'Compiling...');
COMMIT;
