// A command line zet-cf cannot parse, worded in Italian whatever the parser says.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

namespace zet::cli {

// One line naming what is wrong and the argument concerned, from the parser's error and from
// what app (as parsed until the error) left over: "manca l'argomento COGNOME", "opzione
// sconosciuta: --pippo", "valore non valido per --gruppi: x".
std::string UsageText(const CLI::App& app, const CLI::ParseError& error);

}  // namespace zet::cli
