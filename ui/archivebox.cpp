/*
 * Builds the message boxes shown when the archive cannot be opened or read, turning the archive's
 * typed failures into Windows-1252 text, a title and a stop icon. OpenFailureBox picks its wording
 * by failure kind. ArchiveErrorBox always names the archive and its path, then adds either a
 * damage line or the system error, and ends with the notice that the calculation was not done.
 */
#include "ui/archivebox.h"

#include "engine/text1252.h"

namespace zet::ui {

namespace {

// Missing, Refused and Other all share this title; only NotRecognised gets the second one.
const std::string kTitleNotFound = "ZET - archivio " + std::string(kArchiveName) + " non trovato";
const std::string kTitleNotRecognised =
    "ZET - archivio " + std::string(kArchiveName) + " non riconosciuto";

}  // namespace

// Paths are the file system's UTF-8; the boxes speak Windows-1252.
MessageBoxData OpenFailureBox(const OpenFailure& failure) {
  // Converted once here, but only the Missing and Refused texts use it.
  const std::string folder = Utf8ToCp1252(failure.folder);
  switch (failure.kind) {
    case OpenFailure::Kind::Missing:
      // The program is called "zet" here, whatever the name of its executable elsewhere.
      return {std::string("Per operare correttamente questo programma richiede") + CR +
                  "che il file di archivio " + std::string(kArchiveName) +
                  " si trovi nella stessa" + CR + "cartella dove risiede il programma zet." + CR +
                  "(" + folder + ") Errore 53",
              kTitleNotFound, MsgIcon::Stop};
    case OpenFailure::Kind::Refused:
      return {folder + CR + "Dispositivo protetto in scrittura o accesso negato. Errore 75",
              kTitleNotFound, MsgIcon::Stop};
    case OpenFailure::Kind::Other:
      return {
          "Si \xE8 verificato l'errore " + std::to_string(failure.code) + CR + failure.description,
          kTitleNotFound, MsgIcon::Stop};
    // NotRecognised leaves the switch for the box below, and so would any kind the cases do not
    // match.
    case OpenFailure::Kind::NotRecognised: break;
  }
  return {Utf8ToCp1252(failure.ArchivePath) + CR +
              "Questo file non \xE8 un file di archivio valido" + CR +
              "oppure \xE8  un archivio corrotto." + CR + "Il formato non \xE8 stato riconosciuto.",
          kTitleNotRecognised, MsgIcon::Stop};
}

// The system's description is English: the common causes get a line in Italian first.
MessageBoxData ArchiveErrorBox(const std::string& archivePath, const ArchiveError& error) {
  std::string text = "Errore nella lettura dell'archivio " + std::string(kArchiveName) + ":" + CR +
                     Utf8ToCp1252(archivePath) + CR;
  // A damaged archive gets no error code or system description, only its own line.
  if (error.kind == ArchiveError::Kind::Damaged) {
    text += std::string("L'archivio \xE8 danneggiato o \xE8 stato sostituito.") + CR;
  } else {
    // Other adds no cause line: only the code and description below follow.
    switch (RefusalOf(error.code)) {
      case Refusal::Missing:
        text += std::string("Il file non si trova pi\xF9 nella cartella del programma.") + CR;
        break;
      case Refusal::Denied: text += std::string("L'accesso al file \xE8 negato.") + CR; break;
      case Refusal::Other: break;
    }
    text += "Errore " + std::to_string(error.code) + ": " + error.description + CR;
  }
  text += "Il calcolo non \xE8 stato eseguito.";
  return {text, " Zet - Errore di archivio ", MsgIcon::Stop};
}

}  // namespace zet::ui
