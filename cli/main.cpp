// zet-cf: ZET's codes from the command line and for whole lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/archive_file.h"
#include "cli/commands.h"
#include "cli/lotto.h"

namespace {

using zet::cli::Exit;

// Italian first; CLI11's own words, which name the argument, after it.
int UsageError(const CLI::App& app, const CLI::ParseError& e) {
  std::string what = "uso errato";
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    what = app.get_subcommands().empty() ? "manca il comando: calcola, verifica, omocodici o lotto"
                                         : "manca un argomento";
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) what = "argomenti di troppo";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) what = "numero di argomenti errato";
  if (dynamic_cast<const CLI::ConversionError*>(&e) ||
      dynamic_cast<const CLI::ValidationError*>(&e)) {
    what = "valore non valido";
  }
  std::cerr << "zet-cf: " << what << " (" << e.what() << ")\n"
            << "Per l'uso: zet-cf --help, zet-cf COMANDO --help\n";
  return Exit::kUsage;
}

void Italian(CLI::App& app) {
  auto formatter = app.get_formatter();
  formatter->label("Usage", "Uso");
  formatter->label("OPTIONS", "OPZIONI");
  formatter->label("SUBCOMMAND", "COMANDO");
  formatter->label("SUBCOMMANDS", "COMANDI");
  formatter->label("Positionals", "Argomenti");
  formatter->label("REQUIRED", "");
  formatter->label("Needs", "Richiede");
  formatter->label("Excludes", "Esclude");
  app.option_defaults()->group("Opzioni");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Il codice fiscale come lo calcola ZET, con lo stesso archivio dei comuni: per una persona, "
      "per un codice da verificare, per una lista intera.",
      "zet-cf"};
  Italian(app);
  app.set_help_flag("--help", "mostra questo aiuto ed esce");
  app.set_version_flag("--version", "zet-cf " ZET_VERSION, "mostra la versione ed esce");
  app.require_subcommand(1, 1);
  app.fallthrough();

  std::string archivePath;
  app.add_option("--archivio", archivePath,
                 "l'archivio da usare (di norma COMUNI.ZET nella cartella del programma)")
      ->type_name("FILE");

  zet::cli::CalcolaArgs calcola;
  CLI::App* cmdCalcola = app.add_subcommand(
      "calcola", "calcola il codice di una persona, con le regole e i messaggi della finestra");
  cmdCalcola->group("Comandi");
  cmdCalcola->add_option("COGNOME", calcola.surname, "cognome")->type_name("")->required();
  cmdCalcola->add_option("NOME", calcola.firstName, "nome")->type_name("")->required();
  cmdCalcola->add_option("DATA", calcola.date, "data di nascita: gg/mm/aa o gg/mm/aaaa")
      ->type_name("")
      ->required();
  cmdCalcola->add_option("SESSO", calcola.sex, "M o F")->type_name("")->required();
  cmdCalcola
      ->add_option("COMUNE", calcola.comune,
                   "comune o stato estero, intero o l'inizio; con | alla fine solo quel "
                   "nome esatto")
      ->type_name("")
      ->required();
  cmdCalcola->add_option("PROVINCIA", calcola.province, "sigla della provincia (facoltativa)")
      ->type_name("");
  cmdCalcola->add_flag("--gruppi", calcola.groups,
                       "stampa il codice in cinque gruppi, come la finestra");
  cmdCalcola
      ->add_option("--scelta", calcola.choice,
                   "se pi\xC3\xB9 luoghi corrispondono, prende la riga N del loro elenco")
      ->type_name("N");
  cmdCalcola->footer(
      "Uscita: 0 codice stampato; 2 dato non valido; 3 pi\xC3\xB9 luoghi corrispondono (elencati "
      "sull'errore standard: scegliere con --scelta N); 4 nessun luogo, o pi\xC3\xB9 di 1000; 5 "
      "archivio non leggibile; 64 uso errato.");

  zet::cli::VerificaArgs verifica;
  CLI::App* cmdVerifica = app.add_subcommand(
      "verifica", "verifica dei codici fiscali: validit\xC3\xA0, dati che contengono, omocodia");
  cmdVerifica->group("Comandi");
  cmdVerifica
      ->add_option("CODICE", verifica.codes,
                   "codici da verificare; senza, uno per riga dall'ingresso standard")
      ->type_name("");
  cmdVerifica->add_flag("--json", verifica.json, "un oggetto JSON per riga");
  cmdVerifica->footer(
      "Uscita: 0 tutti i codici validi; 1 qualcuno non valido; 5 archivio non "
      "leggibile; 64 uso errato.");

  zet::cli::OmocodiciArgs omocodici;
  CLI::App* cmdOmocodici = app.add_subcommand(
      "omocodici", "le varianti per omocodia di un codice, nell'ordine dell'Agenzia delle Entrate");
  cmdOmocodici->group("Comandi");
  cmdOmocodici->add_option("CODICE", omocodici.code, "un codice fiscale valido")
      ->type_name("")
      ->required();
  cmdOmocodici->add_flag("--tutti", omocodici.all,
                         "tutte le 127 varianti, non solo le prime sette");
  cmdOmocodici->footer("Uscita: 0 varianti stampate; 2 codice non valido; 64 uso errato.");

  zet::cli::LottoArgs lotto;
  CLI::App* cmdLotto = app.add_subcommand(
      "lotto",
      "il codice di ogni persona di una lista: CSV, .xlsx o .ods (o la verifica dei codici che ha)");
  cmdLotto->group("Comandi");
  cmdLotto
      ->add_option("ENTRATA", lotto.input,
                   "la lista: CSV, .xlsx o .ods (di norma un CSV dall'ingresso standard)")
      ->type_name("FILE");
  cmdLotto
      ->add_option("-o,--uscita", lotto.output,
                   "dove scrivere la lista: CSV, o una cartella di lavoro dello stesso tipo "
                   "(di norma un CSV sull'uscita standard)")
      ->type_name("FILE");
  cmdLotto->add_option("--foglio", lotto.sheet, "il foglio della cartella di lavoro (di norma il primo)")
      ->type_name("NOME");
  cmdLotto->add_flag("--verifica", lotto.verify,
                     "la lista ha gi\xC3\xA0 i codici fiscali: li confronta con quelli calcolati");
  cmdLotto->add_flag("--mese-prima", lotto.monthFirst,
                     "le date di testo sono scritte mese/giorno/anno (04/25/1980)");
  cmdLotto->footer(
      "Colonne, in qualunque ordine e senza badare a maiuscole, accenti, spazi e punteggiatura: "
      "cognome; nome; data di nascita (o data nascita, nato il, nata il, nato/a il, data); "
      "sesso (o sesso (m/f), m/f, genere); comune (o comune di nascita, luogo di nascita, nato a, "
      "nata a, nato/a a); provincia (facoltativa: prov., sigla provincia, provincia di nascita; EE "
      "o estero per chi \xC3\xA8 nato all'estero); codice luogo (facoltativa: H501, Z404, il luogo "
      "senza cercarlo); codice fiscale (o cf, c.f.: se vuota viene riempita). Un CSV \xC3\xA8 "
      "separato da , o da ; come nell'intestazione. Le date: celle data, gg/mm/aaaa, gg/mm/aa, "
      "aaaa-mm-gg, anche con l'ora, 21 aprile 1980, 21-apr-80; l'ordine di giorno e mese si legge "
      "dall'intera colonna.\n"
      "Aggiunge dopo l'ultima colonna codice_fiscale (con --verifica: codice_calcolato ed "
      "esito_verifica), esito (ok, errore, ambiguo, non_trovato) e messaggio: per un luogo non "
      "trovato fino a tre suggerimenti (forse: ...), per uno ambiguo i luoghi con il loro codice. "
      "Le righe vuote restano e non sono errori. La lista scritta sostituisce il file solo quando "
      "\xC3\xA8 completa. Alla fine una riga di riepilogo sull'errore standard.\n"
      "Uscita: 0 tutte le righe non vuote ok; 1 qualche riga no; 2 lista rifiutata, o errore di "
      "lettura o scrittura; 5 archivio non leggibile; 64 uso errato.");

  for (CLI::App* command : {cmdCalcola, cmdVerifica, cmdOmocodici, cmdLotto}) {
    command->get_help_ptr()->group("Opzioni");
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion&) {
    std::cout << "zet-cf " ZET_VERSION "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e);
  }

  if (*cmdOmocodici) return zet::cli::Omocodici(omocodici);

  zet::cli::LoadedArchive archive = zet::cli::LoadFor(archivePath);
  if (!archive.image) {
    std::cerr << "zet-cf: " << archive.failure << "\n";
    return Exit::kArchive;
  }
  if (*cmdCalcola) return zet::cli::Calcola(*archive.image, calcola);
  if (*cmdVerifica) return zet::cli::Verifica(*archive.image, verifica);
  lotto.archivePath =
      archivePath.empty() ? zet::cli::ProgramFolder() + std::string(zet::kArchiveName) : archivePath;
  return zet::cli::Lotto(*archive.image, lotto);
}
