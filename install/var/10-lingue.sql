-- Numbered user-visible texts of the main program, one row per text number.
-- Columns by language index: 0 Italiano, 1 Inglese, 2 Francese, 3 Tedesco; French and German
-- are translated where the text is our own (9xx, 20xx to 23xx); the other texts repeat the English wording until they are translated. Captions with "&" are menu-only: the
-- character marks the accelerator, so texts shown as titles, tooltips or labels carry none.
-- Texts that are joined with numbers or other texts keep their leading or trailing blanks.
BEGIN;
CREATE TABLE Lingue ("Indice" INTEGER NOT NULL, "Italiano" TEXT, "Inglese" TEXT, "Francese" TEXT, "Tedesco" TEXT);
-- The text lookup seeks through the index named "<table>_<field>".
CREATE UNIQUE INDEX "Lingue_Indice" ON Lingue("Indice");

-- Menu captions of the main window
INSERT INTO Lingue VALUES (6, '&File', '&File', '&File', '&File');
INSERT INTO Lingue VALUES (7, '&PLC', '&PLC', '&PLC', '&PLC');
INSERT INTO Lingue VALUES (8, '&Aiuto', '&Help', '&Help', '&Help');
INSERT INTO Lingue VALUES (9, 'P&orta', 'P&ort', 'P&ort', 'P&ort');
INSERT INTO Lingue VALUES (10, 'Apri file &lx2/lx3...', 'Open &lx2/lx3 file...', 'Open &lx2/lx3 file...', 'Open &lx2/lx3 file...');
INSERT INTO Lingue VALUES (11, 'Apri file lx&4...', 'Open lx&4 file...', 'Open lx&4 file...', 'Open lx&4 file...');
INSERT INTO Lingue VALUES (12, '&Salva', '&Save', '&Save', '&Save');
INSERT INTO Lingue VALUES (13, 'Impostazioni porta &COM...', '&COM port settings...', '&COM port settings...', '&COM port settings...');
INSERT INTO Lingue VALUES (16, 'Salva &con nome...', 'Save &As...', 'Save &As...', 'Save &As...');
INSERT INTO Lingue VALUES (17, '&Compila', '&Compile', '&Compile', '&Compile');
INSERT INTO Lingue VALUES (18, 'Metti in &RUN', '&Run', '&Run', '&Run');
INSERT INTO Lingue VALUES (19, 'Metti in &STOP', 'S&top', 'S&top', 'S&top');

-- Toolbar tooltips
INSERT INTO Lingue VALUES (23, 'Nuovo progetto', 'New project', 'New project', 'New project');
INSERT INTO Lingue VALUES (24, 'Apri progetto', 'Open project', 'Open project', 'Open project');
INSERT INTO Lingue VALUES (25, 'Salva progetto', 'Save project', 'Save project', 'Save project');
INSERT INTO Lingue VALUES (26, 'Stampa', 'Print', 'Print', 'Print');
INSERT INTO Lingue VALUES (27, 'Compila', 'Compile', 'Compile', 'Compile');
INSERT INTO Lingue VALUES (28, 'Invia il programma al PLC', 'Send the program to the PLC', 'Send the program to the PLC', 'Send the program to the PLC');
-- Tooltips of our own for the two buttons that have no numbered tooltip: Undo, and the
-- generated program, which opens only in development mode.
INSERT INTO Lingue VALUES (913, 'Annulla l''ultima modifica', 'Undo the last change', 'Annuler la dernière modification', 'Letzte Änderung rückgängig machen');
INSERT INTO Lingue VALUES (914, 'Programma generato (ladder.c), solo in modalità sviluppo', 'Generated program (ladder.c), in development mode only', 'Programme généré (ladder.c), en mode développement uniquement', 'Erzeugtes Programm (ladder.c), nur im Entwicklungsmodus');

-- Sheet toolbar tooltips
INSERT INTO Lingue VALUES (29, 'Sposta blocco verso il basso (F7)', 'Move block down (F7)', 'Move block down (F7)', 'Move block down (F7)');
INSERT INTO Lingue VALUES (30, 'Sposta blocco verso l''alto (F8)', 'Move block up (F8)', 'Move block up (F8)', 'Move block up (F8)');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (32, '&Nuovo', '&New', '&New', '&New');

-- Sheet toolbar tooltips
INSERT INTO Lingue VALUES (34, 'Taglia (F9)', 'Cut (F9)', 'Cut (F9)', 'Cut (F9)');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (35, 'Esc&i', 'E&xit', 'E&xit', 'E&xit');

-- Sheet toolbar tooltips
INSERT INTO Lingue VALUES (36, 'Copia (F10)', 'Copy (F10)', 'Copy (F10)', 'Copy (F10)');
INSERT INTO Lingue VALUES (39, 'Incolla (F11)', 'Paste (F11)', 'Paste (F11)', 'Paste (F11)');
INSERT INTO Lingue VALUES (40, 'Barra di alimentazione (F1)', 'Power rail (F1)', 'Power rail (F1)', 'Power rail (F1)');
INSERT INTO Lingue VALUES (41, 'Contatto normalmente aperto (F2)', 'Normally open contact (F2)', 'Normally open contact (F2)', 'Normally open contact (F2)');
INSERT INTO Lingue VALUES (42, 'Contatto normalmente chiuso (F3)', 'Normally closed contact (F3)', 'Normally closed contact (F3)', 'Normally closed contact (F3)');
INSERT INTO Lingue VALUES (43, 'Collegamento orizzontale (F4)', 'Horizontal wire (F4)', 'Horizontal wire (F4)', 'Horizontal wire (F4)');
INSERT INTO Lingue VALUES (44, 'Collegamento verticale (F5)', 'Vertical wire (F5)', 'Vertical wire (F5)', 'Vertical wire (F5)');
INSERT INTO Lingue VALUES (45, 'Bobina (F6)', 'Coil (F6)', 'Coil (F6)', 'Coil (F6)');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (47, '&Lingua', '&Language', '&Language', '&Language');
INSERT INTO Lingue VALUES (48, '&Italiano', '&Italian', '&Italian', '&Italian');
INSERT INTO Lingue VALUES (49, 'I&nglese', '&English', '&English', '&English');
INSERT INTO Lingue VALUES (50, '&Francese', '&French', '&French', '&French');
INSERT INTO Lingue VALUES (51, '&Tedesco', '&German', '&German', '&German');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (56, 'Annulla', 'Cancel', 'Cancel', 'Cancel');
INSERT INTO Lingue VALUES (64, 'Annulla', 'Cancel', 'Cancel', 'Cancel');

-- Contact, coil and comment dialogs
INSERT INTO Lingue VALUES (65, 'Commento della cella', 'Cell comment', 'Cell comment', 'Cell comment');

-- Printing
INSERT INTO Lingue VALUES (67, ' byte', ' bytes', ' bytes', ' bytes');

-- Contact, coil and comment dialogs
INSERT INTO Lingue VALUES (77, 'Contatto', 'Contact', 'Contact', 'Contact');

-- Find window
INSERT INTO Lingue VALUES (79, 'Contatto', 'Contact', 'Contact', 'Contact');

-- Contact, coil and comment dialogs
INSERT INTO Lingue VALUES (80, 'Parametri', 'Parameters', 'Parameters', 'Parameters');
INSERT INTO Lingue VALUES (81, 'Commento', 'Comment', 'Comment', 'Comment');

-- Messages and questions
INSERT INTO Lingue VALUES (114, 'Attenzione', 'Warning', 'Warning', 'Warning');
INSERT INTO Lingue VALUES (115, 'Il progetto è stato modificato. Salvare le modifiche?', 'The project has been changed. Save the changes?', 'The project has been changed. Save the changes?', 'The project has been changed. Save the changes?');
INSERT INTO Lingue VALUES (117, 'Il progetto contiene modifiche non salvate. Continuare comunque con l''aggiornamento?', 'The project has unsaved changes. Go on with the update anyway?', 'The project has unsaved changes. Go on with the update anyway?', 'The project has unsaved changes. Go on with the update anyway?');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (293, '&Invia al PLC', 'Se&nd to PLC', 'Se&nd to PLC', 'Se&nd to PLC');
INSERT INTO Lingue VALUES (294, '&Tipo PLC...', 'PLC t&ype...', 'PLC t&ype...', 'PLC t&ype...');
INSERT INTO Lingue VALUES (295, 'In&formazioni PLC', 'PLC &information', 'PLC &information', 'PLC &information');
INSERT INTO Lingue VALUES (296, '&Orologio PLC', 'PLC c&lock', 'PLC c&lock', 'PLC c&lock');
INSERT INTO Lingue VALUES (297, 'Ma&nutenzione', 'M&aintenance', 'M&aintenance', 'M&aintenance');
INSERT INTO Lingue VALUES (298, 'Aggiorna &firmware', 'Update &firmware', 'Update &firmware', 'Update &firmware');
INSERT INTO Lingue VALUES (299, 'Aggiorna &boot loader', 'Update &boot loader', 'Update &boot loader', 'Update &boot loader');
INSERT INTO Lingue VALUES (300, '&Manuale', '&Manual', '&Manual', '&Manual');
INSERT INTO Lingue VALUES (301, 'Scarica &aggiornamento', 'Download &update', 'Download &update', 'Download &update');
INSERT INTO Lingue VALUES (302, '&Sito web', '&Home page', '&Home page', '&Home page');

-- Messages and questions
INSERT INTO Lingue VALUES (303, 'Il PLC collegato non è del tipo scelto per il progetto.', 'The connected PLC is not of the type chosen for the project.', 'The connected PLC is not of the type chosen for the project.', 'The connected PLC is not of the type chosen for the project.');
INSERT INTO Lingue VALUES (311, 'Il programma non è compilato: compilare prima il progetto.', 'The program is not built: compile the project first.', 'The program is not built: compile the project first.', 'The program is not built: compile the project first.');

-- Status bar texts
INSERT INTO Lingue VALUES (315, 'Progetto caricato', 'Project loaded', 'Project loaded', 'Project loaded');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (316, 'Porta seriale:', 'Serial port:', 'Serial port:', 'Serial port:');

-- Project tree nodes
INSERT INTO Lingue VALUES (317, 'Collegamento COM', 'Connection COM', 'Connection COM', 'Connection COM');
INSERT INTO Lingue VALUES (318, ' (doppio clic per cercare il PLC)', ' (double-click to find the PLC)', ' (double-click to find the PLC)', ' (double-click to find the PLC)');
INSERT INTO Lingue VALUES (319, ' - solo software di boot', ' - boot software only', ' - boot software only', ' - boot software only');
INSERT INTO Lingue VALUES (320, ' - Info', ' - Info', ' - Info', ' - Info');
INSERT INTO Lingue VALUES (321, 'Versione boot', 'Boot version', 'Boot version', 'Boot version');
INSERT INTO Lingue VALUES (322, ' - impostazioni: ', ' - settings: ', ' - settings: ', ' - settings: ');
INSERT INTO Lingue VALUES (323, 'Progetto: ', 'Project: ', 'Project: ', 'Project: ');

-- Printing
INSERT INTO Lingue VALUES (324, 'Errore durante la stampa dell''intestazione della pagina.', 'Error while printing the page header.', 'Error while printing the page header.', 'Error while printing the page header.');
INSERT INTO Lingue VALUES (325, 'Errore della stampante: controllare che sia accesa e collegata.', 'Printer error: check that the printer is switched on and connected.', 'Printer error: check that the printer is switched on and connected.', 'Printer error: check that the printer is switched on and connected.');
INSERT INTO Lingue VALUES (326, 'Stampa interrotta. Errore', 'Printing stopped. Error', 'Printing stopped. Error', 'Printing stopped. Error');
INSERT INTO Lingue VALUES (327, 'Tipo PLC', 'PLC type', 'PLC type', 'PLC type');
INSERT INTO Lingue VALUES (328, 'Protocollo SER1', 'SER1 protocol', 'SER1 protocol', 'SER1 protocol');
INSERT INTO Lingue VALUES (329, 'Protocollo SER3', 'SER3 protocol', 'SER3 protocol', 'SER3 protocol');
INSERT INTO Lingue VALUES (330, 'Protocollo SER2', 'SER2 protocol', 'SER2 protocol', 'SER2 protocol');
INSERT INTO Lingue VALUES (331, 'Dimensione programma', 'Program size', 'Program size', 'Program size');

-- Status bar texts
INSERT INTO Lingue VALUES (333, 'Versione file', 'File version', 'File version', 'File version');
INSERT INTO Lingue VALUES (335, 'Riga ', 'Row ', 'Row ', 'Row ');
INSERT INTO Lingue VALUES (337, 'Programma da ricompilare', 'The program must be compiled again', 'The program must be compiled again', 'The program must be compiled again');
INSERT INTO Lingue VALUES (338, 'Blocco preso', 'Block taken', 'Block taken', 'Block taken');
INSERT INTO Lingue VALUES (339, 'Cella tagliata', 'Cell cut', 'Cell cut', 'Cell cut');
INSERT INTO Lingue VALUES (340, 'Prima riga del blocco presa: fare clic sull''ultima riga', 'First row of the block taken: click the last row', 'First row of the block taken: click the last row', 'First row of the block taken: click the last row');
INSERT INTO Lingue VALUES (341, 'Cella copiata', 'Cell copied', 'Cell copied', 'Cell copied');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (343, 'Tipo PLC:', 'PLC type:', 'PLC type:', 'PLC type:');
INSERT INTO Lingue VALUES (344, 'Porta SER1', 'Port SER1', 'Port SER1', 'Port SER1');
INSERT INTO Lingue VALUES (345, 'Porta SER2', 'Port SER2', 'Port SER2', 'Port SER2');
INSERT INTO Lingue VALUES (346, 'Porta SER3', 'Port SER3', 'Port SER3', 'Port SER3');
INSERT INTO Lingue VALUES (347, 'Scegliere il tipo di PLC', 'Choose the PLC type', 'Choose the PLC type', 'Choose the PLC type');
INSERT INTO Lingue VALUES (348, 'Protocollo SER1', 'SER1 protocol', 'SER1 protocol', 'SER1 protocol');
INSERT INTO Lingue VALUES (349, 'Protocollo SER2', 'SER2 protocol', 'SER2 protocol', 'SER2 protocol');
INSERT INTO Lingue VALUES (350, 'Protocollo SER3', 'SER3 protocol', 'SER3 protocol', 'SER3 protocol');
INSERT INTO Lingue VALUES (351, 'Selezionare il tipo di PLC', 'Select the PLC type', 'Select the PLC type', 'Select the PLC type');

-- Main window
INSERT INTO Lingue VALUES (352, 'Ladrix - Nuovo progetto', 'Ladrix - New project', 'Ladrix - New project', 'Ladrix - New project');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (353, 'Impostazioni di comunicazione', 'Communication settings', 'Communication settings', 'Communication settings');
INSERT INTO Lingue VALUES (354, 'Collegamento', 'Connection', 'Connection', 'Connection');

-- Display modes of the data table
INSERT INTO Lingue VALUES (377, 'Decimale senza segno', 'Unsigned decimal', 'Unsigned decimal', 'Unsigned decimal');
INSERT INTO Lingue VALUES (378, 'Decimale con segno', 'Signed decimal', 'Signed decimal', 'Signed decimal');
INSERT INTO Lingue VALUES (379, 'Decimale con segno a 32 bit', 'Signed 32-bit decimal', 'Signed 32-bit decimal', 'Signed 32-bit decimal');
INSERT INTO Lingue VALUES (380, 'Binario a 16 bit', '16-bit binary', '16-bit binary', '16-bit binary');
INSERT INTO Lingue VALUES (381, 'Esadecimale byte basso', 'Low byte hexadecimal', 'Low byte hexadecimal', 'Low byte hexadecimal');
INSERT INTO Lingue VALUES (382, 'Esadecimale a 16 bit', '16-bit hexadecimal', '16-bit hexadecimal', '16-bit hexadecimal');
INSERT INTO Lingue VALUES (383, 'Valore scalato', 'Scaled value', 'Scaled value', 'Scaled value');
INSERT INTO Lingue VALUES (384, 'Due caratteri', 'Two characters', 'Two characters', 'Two characters');
INSERT INTO Lingue VALUES (385, 'Carattere byte basso', 'Low byte character', 'Low byte character', 'Low byte character');
INSERT INTO Lingue VALUES (386, 'Carattere byte alto', 'High byte character', 'High byte character', 'High byte character');
INSERT INTO Lingue VALUES (387, 'Esadecimale a 32 bit', '32-bit hexadecimal', '32-bit hexadecimal', '32-bit hexadecimal');
INSERT INTO Lingue VALUES (388, 'Nascosto', 'Hidden', 'Hidden', 'Hidden');

-- Data-table window: tables and their grids
INSERT INTO Lingue VALUES (389, 'Errore nella creazione della finestra delle tabelle dati PLC: errore', 'Error while creating the PLC data-table window: error', 'Error while creating the PLC data-table window: error', 'Error while creating the PLC data-table window: error');
INSERT INTO Lingue VALUES (390, 'Tabelle dati PLC', 'PLC data tables', 'PLC data tables', 'PLC data tables');
INSERT INTO Lingue VALUES (392, 'PLC sconosciuto', 'Unknown PLC', 'Unknown PLC', 'Unknown PLC');
INSERT INTO Lingue VALUES (393, ' - elenco tabelle', ' - table list', ' - table list', ' - table list');
INSERT INTO Lingue VALUES (394, 'Impossibile leggere l''elenco delle tabelle dati del tipo di PLC del progetto: le tabelle non sono disponibili.', 'The list of data tables of the project''s PLC type cannot be read: no tables are available.', 'The list of data tables of the project''s PLC type cannot be read: no tables are available.', 'The list of data tables of the project''s PLC type cannot be read: no tables are available.');
INSERT INTO Lingue VALUES (395, 'Errore nella costruzione delle tabelle dati (errore', 'Error while building the data tables (error', 'Error while building the data tables (error', 'Error while building the data tables (error');
INSERT INTO Lingue VALUES (396, '). Le schede possono essere incomplete.', '). The tabs may be incomplete.', '). The tabs may be incomplete.', '). The tabs may be incomplete.');
INSERT INTO Lingue VALUES (399, 'Tabelle dati', 'Data tables', 'Data tables', 'Data tables');
INSERT INTO Lingue VALUES (400, 'Lettura dal PLC non riuscita: la finestra è passata fuori linea.', 'Reading from the PLC failed: the window went off-line.', 'Reading from the PLC failed: the window went off-line.', 'Reading from the PLC failed: the window went off-line.');
INSERT INTO Lingue VALUES (401, 'La porta seriale non è disponibile (inesistente o usata da un altro programma). Controllare le impostazioni della porta COM.', 'The serial port cannot be used (it does not exist or another program holds it). Check the COM port settings.', 'The serial port cannot be used (it does not exist or another program holds it). Check the COM port settings.', 'The serial port cannot be used (it does not exist or another program holds it). Check the COM port settings.');
INSERT INTO Lingue VALUES (405, 'Valore non previsto', 'Unexpected value', 'Unexpected value', 'Unexpected value');
INSERT INTO Lingue VALUES (414, 'Dati PLC', 'PLC data', 'PLC data', 'PLC data');
INSERT INTO Lingue VALUES (2240, 'Impossibile aprire la tabella dati:', 'The data table cannot be opened:', 'La table de données ne peut pas être ouverte :', 'Die Datentabelle kann nicht geöffnet werden:');
INSERT INTO Lingue VALUES (666, 'Carattere non visualizzabile sul display a 7 segmenti. Caratteri ammessi:', 'This character cannot be shown on the 7-segment display. Characters it can show:', 'This character cannot be shown on the 7-segment display. Characters it can show:', 'This character cannot be shown on the 7-segment display. Characters it can show:');

-- Messages and questions
INSERT INTO Lingue VALUES (391, 'Non è stato trovato un PLC del tipo del progetto con il programma in esecuzione. Controllare il collegamento e il tipo di PLC.', 'No PLC of the project''s type running its program was found. Check the connection and the PLC type.', 'No PLC of the project''s type running its program was found. Check the connection and the PLC type.', 'No PLC of the project''s type running its program was found. Check the connection and the PLC type.');

-- Contact, coil and comment dialogs
INSERT INTO Lingue VALUES (424, 'Tipo di contatto', 'Contact type', 'Contact type', 'Contact type');
INSERT INTO Lingue VALUES (425, 'Operando', 'Operand', 'Operand', 'Operand');

-- Project tree nodes
INSERT INTO Lingue VALUES (427, 'Protocolli seriali', 'Serial protocols', 'Serial protocols', 'Serial protocols');
INSERT INTO Lingue VALUES (428, 'Aree di programma', 'Program areas', 'Program areas', 'Program areas');

-- Messages and questions
INSERT INTO Lingue VALUES (429, 'Valore non valido o fuori dai limiti ammessi.', 'The value is not valid or out of range.', 'The value is not valid or out of range.', 'The value is not valid or out of range.');
INSERT INTO Lingue VALUES (430, 'Scegliere il tipo di ogni parametro.', 'Choose a type for every parameter.', 'Choose a type for every parameter.', 'Choose a type for every parameter.');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (432, 'OK', 'OK', 'OK', 'OK');
INSERT INTO Lingue VALUES (433, 'Annulla', 'Cancel', 'Cancel', 'Cancel');

-- Contact, coil and comment dialogs
INSERT INTO Lingue VALUES (434, 'Tipo di bobina', 'Coil type', 'Coil type', 'Coil type');
INSERT INTO Lingue VALUES (435, 'Operando', 'Operand', 'Operand', 'Operand');
INSERT INTO Lingue VALUES (436, 'Bobina', 'Coil', 'Coil', 'Coil');

-- Status bar texts
INSERT INTO Lingue VALUES (438, 'Commento inserito', 'Comment saved', 'Comment saved', 'Comment saved');

-- Printing
INSERT INTO Lingue VALUES (439, 'Impostazioni di stampa', 'Print settings', 'Print settings', 'Print settings');
INSERT INTO Lingue VALUES (440, 'Stampa compressa', 'Compressed printing', 'Compressed printing', 'Compressed printing');
INSERT INTO Lingue VALUES (441, 'Invia alla stampante', 'Send to the printer', 'Send to the printer', 'Send to the printer');
INSERT INTO Lingue VALUES (442, 'Mostra sottoprogrammi vuoti', 'Show empty subroutines', 'Show empty subroutines', 'Show empty subroutines');
INSERT INTO Lingue VALUES (443, 'Salva ogni pagina come immagine', 'Save each page as a picture', 'Save each page as a picture', 'Save each page as a picture');
INSERT INTO Lingue VALUES (444, 'Testi in nero', 'All text in black', 'All text in black', 'All text in black');
INSERT INTO Lingue VALUES (445, 'Mostra la finestra di stampa', 'Show the print window', 'Show the print window', 'Show the print window');
INSERT INTO Lingue VALUES (446, 'Stampante...', 'Printer...', 'Printer...', 'Printer...');

-- Main window
INSERT INTO Lingue VALUES (451, ' - Programmazione ladder', ' - Ladder programming', ' - Ladder programming', ' - Ladder programming');

-- Toolbar tooltips
INSERT INTO Lingue VALUES (453, 'Metti il PLC in RUN', 'Put the PLC in RUN', 'Put the PLC in RUN', 'Put the PLC in RUN');
INSERT INTO Lingue VALUES (454, 'Metti il PLC in STOP', 'Put the PLC in STOP', 'Put the PLC in STOP', 'Put the PLC in STOP');
INSERT INTO Lingue VALUES (455, 'Avvia il programma di test del PLC', 'Start the PLC test program', 'Start the PLC test program', 'Start the PLC test program');
INSERT INTO Lingue VALUES (456, 'Manuale del PLC (PDF)', 'PLC manual (PDF)', 'PLC manual (PDF)', 'PLC manual (PDF)');

-- Messages and questions
INSERT INTO Lingue VALUES (457, 'La nuova lingua sarà attiva al prossimo avvio. Chiudere ora il programma?', 'The new language takes effect at the next start. Close the program now?', 'The new language takes effect at the next start. Close the program now?', 'The new language takes effect at the next start. Close the program now?');

-- Display modes of the data table
INSERT INTO Lingue VALUES (660, 'Carattere ed esadecimale byte basso', 'Low byte character and hexadecimal', 'Low byte character and hexadecimal', 'Low byte character and hexadecimal');
INSERT INTO Lingue VALUES (661, 'Carattere byte basso e decimale', 'Low byte character and decimal', 'Low byte character and decimal', 'Low byte character and decimal');
INSERT INTO Lingue VALUES (662, 'Esadecimale byte basso e decimale', 'Low byte hexadecimal and decimal', 'Low byte hexadecimal and decimal', 'Low byte hexadecimal and decimal');
INSERT INTO Lingue VALUES (663, 'Binario a 8 bit', '8-bit binary', '8-bit binary', '8-bit binary');
INSERT INTO Lingue VALUES (664, 'Binario a 8 bit e display 7 segmenti', '8-bit binary and 7-segment display', '8-bit binary and 7-segment display', '8-bit binary and 7-segment display');
INSERT INTO Lingue VALUES (665, 'Display 7 segmenti e valore', '7-segment display and value', '7-segment display and value', '7-segment display and value');

-- Messages and questions
INSERT INTO Lingue VALUES (667, 'Il PLC esegue solo il software di boot: inviare prima il programma.', 'The PLC runs only its boot software: send the program first.', 'The PLC runs only its boot software: send the program first.', 'The PLC runs only its boot software: send the program first.');

-- Variable window
INSERT INTO Lingue VALUES (672, 'Nomi e descrizioni delle variabili', 'Variable names and descriptions', 'Variable names and descriptions', 'Variable names and descriptions');

-- Find window
INSERT INTO Lingue VALUES (673, 'Cerca', 'Find', 'Find', 'Find');
INSERT INTO Lingue VALUES (674, 'Cerca in', 'Search in', 'Search in', 'Search in');
INSERT INTO Lingue VALUES (676, 'Parametri', 'Parameters', 'Parameters', 'Parameters');
INSERT INTO Lingue VALUES (677, 'Commento', 'Comment', 'Comment', 'Comment');
INSERT INTO Lingue VALUES (678, 'Contatti e istruzioni', 'Contacts and instructions', 'Contacts and instructions', 'Contacts and instructions');
INSERT INTO Lingue VALUES (679, 'Bobine', 'Coils', 'Coils', 'Coils');

-- Variable window
INSERT INTO Lingue VALUES (681, 'Nome', 'Name', 'Name', 'Name');
INSERT INTO Lingue VALUES (682, 'Indirizzo', 'Address', 'Address', 'Address');
INSERT INTO Lingue VALUES (683, 'Descrizione', 'Description', 'Description', 'Description');

-- Messages and questions
INSERT INTO Lingue VALUES (684, 'Le modifiche non salvate andranno perse. Recuperare comunque il backup?', 'Unsaved changes will be lost. Recover the backup anyway?', 'Unsaved changes will be lost. Recover the backup anyway?', 'Unsaved changes will be lost. Recover the backup anyway?');

-- Sheet toolbar tooltips
INSERT INTO Lingue VALUES (686, 'Mostra nomi simbolici', 'Show symbolic names', 'Show symbolic names', 'Show symbolic names');
INSERT INTO Lingue VALUES (687, 'Carattere delle celle', 'Cell font', 'Cell font', 'Cell font');
INSERT INTO Lingue VALUES (688, 'Nascondi o mostra i commenti', 'Hide or show comments', 'Hide or show comments', 'Hide or show comments');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (689, 'Apri progetto', 'Open project', 'Open project', 'Open project');
INSERT INTO Lingue VALUES (690, 'I&mporta blocco (*.lxl)...', '&Import block (*.lxl)...', '&Import block (*.lxl)...', '&Import block (*.lxl)...');
INSERT INTO Lingue VALUES (691, '&Esporta blocco (*.lxl)...', '&Export block (*.lxl)...', '&Export block (*.lxl)...', '&Export block (*.lxl)...');
INSERT INTO Lingue VALUES (692, '&Memory card...', '&Memory card...', '&Memory card...', '&Memory card...');

-- Printing
INSERT INTO Lingue VALUES (710, 'Opzioni', 'Options', 'Options', 'Options');
INSERT INTO Lingue VALUES (711, 'Tabelle delle variabili', 'Variable tables', 'Variable tables', 'Variable tables');
INSERT INTO Lingue VALUES (712, 'Tutte le variabili (ALL)', 'All variables (ALL)', 'All variables (ALL)', 'All variables (ALL)');
INSERT INTO Lingue VALUES (713, 'Ingressi (I)', 'Inputs (I)', 'Inputs (I)', 'Inputs (I)');
INSERT INTO Lingue VALUES (714, 'Uscite (Q)', 'Outputs (Q)', 'Outputs (Q)', 'Outputs (Q)');
INSERT INTO Lingue VALUES (715, 'Merker (M)', 'Markers (M)', 'Markers (M)', 'Markers (M)');
INSERT INTO Lingue VALUES (716, 'Bit (B)', 'Bits (B)', 'Bits (B)', 'Bits (B)');
INSERT INTO Lingue VALUES (717, 'Timer (T)', 'Timers (T)', 'Timers (T)', 'Timers (T)');
INSERT INTO Lingue VALUES (718, 'Contatori (C)', 'Counters (C)', 'Counters (C)', 'Counters (C)');
INSERT INTO Lingue VALUES (719, 'Variabili (V)', 'Variables (V)', 'Variables (V)', 'Variables (V)');
INSERT INTO Lingue VALUES (720, 'Merker speciali (SM)', 'Special markers (SM)', 'Special markers (SM)', 'Special markers (SM)');
INSERT INTO Lingue VALUES (721, 'Comunicazione (COM)', 'Communication (COM)', 'Communication (COM)', 'Communication (COM)');
INSERT INTO Lingue VALUES (722, 'Regolatori PID (PID)', 'PID controllers (PID)', 'PID controllers (PID)', 'PID controllers (PID)');
INSERT INTO Lingue VALUES (723, 'Memoria EEPROM (EEPROM)', 'EEPROM memory (EEPROM)', 'EEPROM memory (EEPROM)', 'EEPROM memory (EEPROM)');
INSERT INTO Lingue VALUES (724, 'Registri speciali', 'Special registers', 'Special registers', 'Special registers');
INSERT INTO Lingue VALUES (725, 'Stampa lo schema ladder', 'Print the ladder', 'Print the ladder', 'Print the ladder');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (747, '&Strumenti', '&Tools', '&Tools', '&Tools');
INSERT INTO Lingue VALUES (748, '&Opzioni editor', '&Editor options', '&Editor options', '&Editor options');
INSERT INTO Lingue VALUES (749, 'Monitor online', 'Online monitor', 'Online monitor', 'Online monitor');
INSERT INTO Lingue VALUES (750, 'Colore &sfondo...', '&Background colour...', '&Background colour...', '&Background colour...');
INSERT INTO Lingue VALUES (751, '&Carattere celle...', 'Cell &font...', 'Cell &font...', 'Cell &font...');
INSERT INTO Lingue VALUES (754, 'Colore &testi', '&Text colours', '&Text colours', '&Text colours');
INSERT INTO Lingue VALUES (755, 'Contatti e &bobine...', '&Contacts and coils...', '&Contacts and coils...', '&Contacts and coils...');
INSERT INTO Lingue VALUES (756, '&Commenti...', 'C&omments...', 'C&omments...', 'C&omments...');
INSERT INTO Lingue VALUES (757, 'Titoli &aree...', '&Area titles...', '&Area titles...', '&Area titles...');
INSERT INTO Lingue VALUES (758, '&Segnalibri...', '&Bookmarks...', '&Bookmarks...', '&Bookmarks...');

-- Messages and questions
INSERT INTO Lingue VALUES (759, 'La tabella dati è in linea con il PLC: metterla fuori linea prima di aprire o creare un progetto.', 'The data table is on-line with the PLC: set it off-line before opening or creating a project.', 'The data table is on-line with the PLC: set it off-line before opening or creating a project.', 'The data table is on-line with the PLC: set it off-line before opening or creating a project.');

-- Status bar texts
INSERT INTO Lingue VALUES (760, 'Riga non valida: nessuna operazione eseguita', 'Invalid row: nothing done', 'Invalid row: nothing done', 'Invalid row: nothing done');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (779, '&Evidenzia linee attive', '&Highlight active lines', '&Highlight active lines', '&Highlight active lines');
INSERT INTO Lingue VALUES (781, 'Salvataggio automatico', 'Auto-save', 'Auto-save', 'Auto-save');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (782, 'Salva una copia del progetto ogni:', 'Save a backup copy of the project every:', 'Save a backup copy of the project every:', 'Save a backup copy of the project every:');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (783, '&Recupera backup...', '&Recover backup...', '&Recover backup...', '&Recover backup...');

-- Status bar texts
INSERT INTO Lingue VALUES (788, 'Blocco inserito', 'Block inserted', 'Block inserted', 'Block inserted');
INSERT INTO Lingue VALUES (789, 'Inserimento interrotto: celle di destinazione occupate', 'Insertion stopped: target cells are not empty', 'Insertion stopped: target cells are not empty', 'Insertion stopped: target cells are not empty');

-- Find window
INSERT INTO Lingue VALUES (790, 'Elemento', 'Element', 'Element', 'Element');
INSERT INTO Lingue VALUES (791, 'Bobina', 'Coil', 'Coil', 'Coil');

-- Status bar texts
INSERT INTO Lingue VALUES (822, 'Blocco incollato solo in parte: spazio insufficiente o celle occupate', 'Block only partly pasted: not enough room or cells in the way', 'Block only partly pasted: not enough room or cells in the way', 'Block only partly pasted: not enough room or cells in the way');

-- Messages and questions
INSERT INTO Lingue VALUES (823, 'Nessun programma è associato ai file PDF: per aprire il manuale serve un lettore PDF. Continuare?', 'No program is associated with PDF files: a PDF reader is needed to open the manual. Continue?', 'No program is associated with PDF files: a PDF reader is needed to open the manual. Continue?', 'No program is associated with PDF files: a PDF reader is needed to open the manual. Continue?');
INSERT INTO Lingue VALUES (824, 'Il file del manuale non è stato trovato.', 'The manual file was not found.', 'The manual file was not found.', 'The manual file was not found.');
INSERT INTO Lingue VALUES (826, 'Impossibile leggere la cella: il tipo o i parametri non sono nel catalogo del PLC.', 'Cannot read the cell: its type or parameters are not in the PLC catalogue.', 'Cannot read the cell: its type or parameters are not in the PLC catalogue.', 'Cannot read the cell: its type or parameters are not in the PLC catalogue.');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (829, 'Mantieni il simbolo &NC sui contatti attivi', 'Keep the &NC symbol on active contacts', 'Keep the &NC symbol on active contacts', 'Keep the &NC symbol on active contacts');

-- Messages and questions
INSERT INTO Lingue VALUES (831, 'Impossibile scrivere il file del progetto: il disco potrebbe essere protetto da scrittura o pieno.', 'Cannot write the project file: the disk may be write-protected or full.', 'Impossible d''écrire le fichier du projet : le disque est peut-être protégé en écriture ou plein.', 'Die Projektdatei kann nicht geschrieben werden: Der Datenträger ist möglicherweise schreibgeschützt oder voll.');
INSERT INTO Lingue VALUES (835, 'Il file è stato creato con una versione più recente di Ladrix', 'The file was made by a newer version of Ladrix', 'The file was made by a newer version of Ladrix', 'The file was made by a newer version of Ladrix');
INSERT INTO Lingue VALUES (836, 'Alcuni dati potrebbero non essere caricati', 'Some data may not be loaded', 'Some data may not be loaded', 'Some data may not be loaded');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (837, 'Editor C', 'C editor', 'C editor', 'C editor');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (845, 'Convertitore bitmap', 'Bitmap converter', 'Bitmap converter', 'Bitmap converter');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (847, 'Inserire il codice di accesso per l''uso interno:', 'Enter the access code for internal use:', 'Enter the access code for internal use:', 'Enter the access code for internal use:');
INSERT INTO Lingue VALUES (853, 'Non mostrare più questo messaggio', 'Do not show this message again', 'Do not show this message again', 'Do not show this message again');
INSERT INTO Lingue VALUES (854, 'Ladrix viene ridotto a icona mentre l''editor è aperto; alla chiusura dell''editor il progetto viene salvato.', 'Ladrix is minimised while the editor is open; when you close the editor, the project is saved.', 'Ladrix is minimised while the editor is open; when you close the editor, the project is saved.', 'Ladrix is minimised while the editor is open; when you close the editor, the project is saved.');

-- Messages and questions
INSERT INTO Lingue VALUES (856, 'Il programma nel PLC è diverso da quello del foglio attuale: il monitor potrebbe mostrare stati errati.', 'The program in the PLC differs from the current sheet: the monitor may show wrong states.', 'The program in the PLC differs from the current sheet: the monitor may show wrong states.', 'The program in the PLC differs from the current sheet: the monitor may show wrong states.');

-- Status bar texts
INSERT INTO Lingue VALUES (865, 'Salvataggio automatico in corso:', 'Auto-saving:', 'Auto-saving:', 'Auto-saving:');

-- Main window
INSERT INTO Lingue VALUES (868, 'Indirizzo Modbus:', 'Modbus address:', 'Modbus address:', 'Modbus address:');

-- Dialog captions and labels
INSERT INTO Lingue VALUES (869, 'Ritardo risposta PLC', 'PLC reply delay', 'PLC reply delay', 'PLC reply delay');
INSERT INTO Lingue VALUES (870, 'Ritardo ripetizione PC', 'PC retry delay', 'PC retry delay', 'PC retry delay');

-- Messages and questions
INSERT INTO Lingue VALUES (880, 'Il progetto è stato salvato con una versione precedente di Ladrix, senza la tabella dei messaggi', 'The project was saved by an older version of Ladrix, without the message table', 'The project was saved by an older version of Ladrix, without the message table', 'The project was saved by an older version of Ladrix, without the message table');
INSERT INTO Lingue VALUES (881, 'Controllare i messaggi del pannello e salvare di nuovo il progetto', 'Check the panel messages and save the project again', 'Check the panel messages and save the project again', 'Check the panel messages and save the project again');

-- Menu captions of the main window
INSERT INTO Lingue VALUES (887, 'Esporta &programma (*.lxbin)', 'Export &program (*.lxbin)', 'Export &program (*.lxbin)', 'Export &program (*.lxbin)');

COMMIT;
