/*
 * Looks up each Text's caption in one table of English and Italian pairs, and builds the
 * downloader's fixed lists. text(t, language) scans the table for t's row and picks the column by
 * language; text(t) passes modulo1().DownloaderLanguage, read afresh on every call, so a change of
 * language shows at the next lookup without rebuilding anything. The lists come back as new
 * QStringLists on each call, and their order is their meaning, since callers index them by device,
 * load mode or speed index. speedTable builds its entries from speedRates, so the two stay aligned
 * entry by entry.
 */
#include "quentor/texts.h"

#include "quentor/modulo1.h"

#include <array>
#include <utility>

namespace quentor {
namespace {

// One row of the table: the Text it answers and its caption in each language, as string literals,
// so the whole table is a compile-time constant.
struct Pair {
    // The key the lookup compares; rows need not follow the enum's order, because the lookup
    // searches by value.
    Text id;
    // Used for language 0 and for every language other than 1.
    const char* english;
    const char* italian;
};

// One row for each text; the runs of blanks in the two English button captions belong to them.
constexpr Pair kTexts[] = {
    {Text::OpenFile, "Open file", "Apri file"},
    {Text::AutoDownload, "     Automatic connect     and download file", "Connetti automaticamente e scarica file"},
    {Text::ManualUpgrade, "           Manual           firmware upgrade", "Aggiornamento firmware manuale"},
    {Text::OpenDialogTitle, "Open file *.lxbin", "Apri file *.lxbin"},
    {Text::DeviceFrame, "Device type (PLC / Panel)", "Tipo dispositivo (PLC / Terminale)"},
    {Text::SerialFrame, "Serial port setup", "Impostazione porta seriale"},
    {Text::SerialPortLabel, "Serial port:", "Porta seriale:"},
    {Text::BaudLabel, "Connecting baudrate:", "Baudrate connessione:"},
    {Text::DevicePlaceholder, "selected device", "dispositivo selezionato"},
    {Text::InvalidFile, "Invalid file!", "File non valido!"},
    {Text::NoSerialPort, "No serial port available!", "Nessuna porta seriale disponibile!"},
    {Text::NoDevice, "No device detect on comm port!", "Nessun dispositivo rilevato!"},
    {Text::OtherDevice, "Other device detect on comm port!", "Altro dispositivo rilevato!"},
    {Text::FollowSequence, "Follow this sequence:", "Seguire la seguente procedura:"},
    {Text::SwitchOff, "1. Switch-off the PLC/panel", "1. Spegnere il PLC/terminale"},
    {Text::SelectPortAndBaud, "2. Select correct 'Serial port' and 'Connecting baudrate'",
     "2. Impostare correttamente 'Porta seriale' e 'Baudrate connessione'"},
    {Text::PressOkThenManual, "3. Press 'OK' button and then press 'Manual firmware upgrade' button",
     "3. Premere il pulsante 'OK' e poi premere il pulsante 'Aggiornamento firmware manuale'"},
    {Text::PressOkToContinue, "1. Press 'OK' button to continue", "1. Premere il pulsante 'OK' per continuare"},
    {Text::SwitchOnDuringConnection, "2. During 'Connection...' sequence switch-on the PLC/panel",
     "2. Durante la fase 'Connessione...' riaccendere il PLC/terminale"},
    {Text::LoaderConnection, "Connection...", "Connessione..."},
    {Text::LoaderCancel, "Cancel", "Annulla"},
    {Text::LoaderStopped, "End", "Fine"},
    {Text::LoaderKernel, "Kernel file trasmission...", "Trasmissione file kernel..."},
    {Text::LoaderProgramming, "Programming...", "Programmazione..."},
    {Text::LoaderExternalFlash, "External flash programming...", "Programmazione flash esterna..."},
    {Text::LoaderExpansionFlash, "Expansion flash programming...", "Programmazione flash espansione..."},
    {Text::LoaderCompleted, "Program completed", "Programmazione completata"},
    {Text::LoaderEnd, "End", "Esci"},
    {Text::ResultTrue, "True", "True"},
    {Text::ResultFalse, "False", "False"},
    {Text::ConnectionFail, "Connection fail!", "Connessione fallita!"},
    {Text::ErasingError, "Erasing error!", "Errore di cancellazione!"},
    {Text::SerialPortBusy, "Serial port busy", "Porta seriale in uso o non presente"},
    {Text::ErrorMessageTitle, "Error message", "Messaggio di errore"},
    {Text::FastLinkError, "Errore impostazione alta velocita", "Errore impostazione alta velocita"},
    {Text::FastLinkErrorTitle, "Burn2134AF", "Burn2134AF"},
    {Text::KernelUploadError, "Kernel upload error!", "Errore nel caricamento del kernel!"},
    {Text::ProgrammingError, "Programming error!", "Errore di programmazione!"},
    {Text::DeviceNotSupported, "Device not supported!", "Dispositivo non supportato!"},
    {Text::CannotWriteImages, "Cannot write the image files:", "Impossibile scrivere i file immagine:"},
    {Text::LineLost, "Connection broken off: the serial line was lost (port unplugged or closed). Nothing was changed in the device.",
     "Connessione interrotta: la linea seriale si è persa (porta scollegata o chiusa). Nel dispositivo non è stato cambiato nulla."},
    {Text::TransferBrokenOff,
     "Download broken off: the serial line was lost after %1 of %2 bytes. The device now holds an incomplete program: download it again.",
     "Scaricamento interrotto: la linea seriale si è persa dopo %1 byte su %2. Il dispositivo contiene ora un programma incompleto: ripetere lo scaricamento."},
    {Text::SpeedRefused, "The serial port refuses the speed", "La porta seriale non accetta la velocità"},
    {Text::ReachAfterRefusal,
     "Download broken off after %1 of %2 bytes. The device now holds an incomplete program: download it again.",
     "Scaricamento interrotto dopo %1 byte su %2. Il dispositivo contiene ora un programma incompleto: ripetere lo scaricamento."},
    {Text::StoppedByUser,
     "Download stopped at the user's request after %1 of %2 bytes. The device now holds an incomplete program: download it again.",
     "Scaricamento interrotto su richiesta dell'utente dopo %1 byte su %2. Il dispositivo contiene ora un programma incompleto: ripetere lo scaricamento."},
    {Text::FrameInFlight, "The block that was being sent may have been written too.",
     "Anche il blocco in corso di invio potrebbe essere stato scritto."},
    {Text::StoppedTitle, "Download stopped", "Scaricamento interrotto"},
    {Text::TransferBrokenOffAtLast,
     "Download broken off: the serial line was lost after %1 of %2 bytes, while the last block was being sent. The device may "
     "hold the whole program, but that is not sure: download it again.",
     "Scaricamento interrotto: la linea seriale si è persa dopo %1 byte su %2, mentre l'ultimo blocco era in corso di invio. Il "
     "dispositivo potrebbe contenere il programma intero, ma non è certo: ripetere lo scaricamento."},
    {Text::StoppedByUserAtLast,
     "Download stopped at the user's request after %1 of %2 bytes, while the last block was being sent. The device may hold "
     "the whole program, but that is not sure: download it again.",
     "Scaricamento interrotto su richiesta dell'utente dopo %1 byte su %2, mentre l'ultimo blocco era in corso di invio. Il "
     "dispositivo potrebbe contenere il programma intero, ma non è certo: ripetere lo scaricamento."},
    {Text::BrokenOffAtLast,
     "Download broken off after %1 of %2 bytes, while the last block was being sent. The device may hold the whole "
     "program, but that is not sure: download it again.",
     "Scaricamento interrotto dopo %1 byte su %2, mentre l'ultimo blocco era in corso di invio. Il dispositivo potrebbe "
     "contenere il programma intero, ma non è certo: ripetere lo scaricamento."},
};

} // namespace

// A linear search over kTexts in table order: at most one comparison per row, which is cheap
// enough for captions and message boxes.
QString text(Text t, int language)
{
    // The first row whose id equals t wins, so a second row for the same Text would never be read.
    // The chosen literal is decoded as UTF-8, which is how the accented letters of the Italian
    // column reach the QString.
    for (const Pair& p : kTexts)
        if (p.id == t)
            return QString::fromUtf8(language == 1 ? p.italian : p.english);
    // A Text without a row in kTexts gives an empty string rather than an error, so a caption left
    // out of the table shows as blank.
    return QString();
}

QString text(Text t)
{
    // The language is read on every call and not cached, so captions follow a change of language
    // at once.
    return text(t, modulo1().DownloaderLanguage);
}

QString startCaption()
{
    // Each arg fills the lowest marker still left: %1 the title, then %2 the major number, then %3
    // the minor. With "Quentor", 1 and 1 the result is "Quentor  1.1", keeping the two blanks of
    // the pattern.
    return QStringLiteral("%1  %2.%3").arg(QLatin1String(kAppTitle)).arg(kVersionMajor).arg(kVersionMinor);
}

QStringList deviceEntries()
{
    // An entry's place in this list is its index in ComboPLC, so inserting a device shifts the
    // index of every device after it.
    return {
        QStringLiteral("QKR303 (Analogical Input 16BIT)"),
        QStringLiteral("KR310 (Analogical Input 10BIT)"),
        QStringLiteral("KR470A-x0 (Analogical Input 10BIT)KR470A-x0 (Analogical Input 10BIT)"),
        QStringLiteral("KR470A-x1 (Analogical Input 16BIT)"),
        QStringLiteral("KR480-x1 (Analogical Input 16BIT)"),
        QStringLiteral("KR480-x2 (5 encoder)"),
        QStringLiteral("JB700 (Analogical Input 16BIT)"),
        QStringLiteral("RCQ900 (Analogical Input 16BIT)"),
        QStringLiteral("MT560 (touch 320*240 256col)"),
        QStringLiteral("MT640 (touch 320*240 256col)"),
    };
}

QStringList loadModeNames()
{
    // Entry k is the caption of load mode k, from 0 to 22; there are twenty-three entries, and
    // inserting one would renumber every later mode.
    return {
        QStringLiteral("Carica come file boot"),
        QStringLiteral("Carica come file programma"),
        QStringLiteral("Carica come file ladder 32k"),
        QStringLiteral("Carica come file ladder 64k"),
        QStringLiteral("Carica programma in eeprom"),
        QStringLiteral("Carica ladder in eeprom 32k"),
        QStringLiteral("Carica ladder in eeprom 64k"),
        QStringLiteral("Carica kernel in eeprom"),
        QStringLiteral("Carica kernel in ram"),
        QStringLiteral("Carica Flash Ext  VRD36/BLX727A     (512 K)"),
        QStringLiteral("Carica Tutto      VRD36/BLX727A (128+512 K)"),
        QStringLiteral("Carica Memory     VRD36/BLX727A (128+512 K)"),
        QStringLiteral("Carica Flash Ext  MT640             (768 K)"),
        QStringLiteral("Carica Tutto      MT640         (128+768 K)"),
        QStringLiteral("Carica memory     MT640         (128+768 K)"),
        QStringLiteral("Carica Ram Ext    MT640             (768 K)"),
        QStringLiteral("Carica Flash Ext  MT560             (384 K)"),
        QStringLiteral("Carica Tutto      MT560         (128+384 K)"),
        QStringLiteral("Carica memory     MT560         (128+384 K)"),
        QStringLiteral("Carica Ram Ext    MT560             (384 K)"),
        QStringLiteral("Carica FPGA       MT560-EXP          (72 K)"),
        QStringLiteral("Carica memory     MT560-EXP  (128+384+72 K)"),
        QStringLiteral("Carica tutto      MT560-EXP  (128+384+72 K)"),
    };
}

QStringList speedRates()
{
    // Twelve rates at speed indexes 0 to 11, the range TrovaImpostazioneSeriale accepts: index 7
    // is "9600" and index 11 is "57600".
    return {QStringLiteral("110"), QStringLiteral("150"), QStringLiteral("300"), QStringLiteral("600"),
            QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("28800"), QStringLiteral("38400"), QStringLiteral("57600")};
}

QStringList speedTable()
{
    QStringList out;
    // Every rate gets no parity, 8 data bits and 1 stop bit appended, so index 7 gives
    // "9600,N,8,1".
    for (const QString& rate : speedRates())
        out << rate + QStringLiteral(",N,8,1");
    // Built anew on each call from speedRates, so editing a rate there changes both lists
    // together.
    return out;
}

} // namespace quentor
