#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "calc/calculation.h"
#include "lists/messages.h"
#include "cli/text.h"
#include "cli/verify.h"
#include "engine/code_check.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

using lists::FaultLine;
using lists::NotFoundLine;
using lists::TooManyLine;

std::string Compact(std::string_view display) {
  std::string code;
  for (const char c : display) {
    if (c != ' ') code.push_back(c);
  }
  return code;
}

void Fail(const std::string& message) { std::cerr << "zet-cf: " << message << "\n"; }

}  // namespace

int Calcola(const ArchiveImage& archive, const CalcolaArgs& args) {
  calc::Typed typed;
  typed.surname = ToCp1252(args.surname);
  typed.firstName = ToCp1252(args.firstName);
  typed.birthDate = WindowDate(ToCp1252(args.date));
  typed.sex = ToCp1252(args.sex);
  typed.comune = ToCp1252(args.comune);
  typed.province = ToCp1252(args.province);
  const calc::Validation valid = calc::Validate(typed);
  if (valid.fault) {
    Fail(FaultLine(*valid.fault));
    return Exit::kInput;
  }

  const calc::Search search = calc::SearchPlace(archive, valid.query);
  std::string line;
  switch (search.found) {
    case calc::Found::None: Fail(NotFoundLine()); return Exit::kNotFound;
    case calc::Found::TooMany: Fail(TooManyLine()); return Exit::kNotFound;
    case calc::Found::ArchiveFailed:
      Fail("archivio non leggibile: " + search.error.description);
      return Exit::kArchive;
    case calc::Found::One: line = search.lines.front(); break;
    case calc::Found::Several:
      if (args.choice >= 0) {
        if (args.choice == 0 || static_cast<std::size_t>(args.choice) > search.lines.size()) {
          Fail("--scelta " + std::to_string(args.choice) + ": le righe vanno da 1 a " +
               std::to_string(search.lines.size()));
          return Exit::kUsage;
        }
        line = search.lines[static_cast<std::size_t>(args.choice - 1)];
        break;
      }
      for (const std::string& l : search.lines) std::cerr << Cp1252ToUtf8(l) << "\n";
      Fail(std::to_string(search.lines.size()) +
           " luoghi corrispondono: scegliere la riga con --scelta N");
      return Exit::kSeveral;
  }

  const calc::Result result = calc::Finish(archive, valid.query.person, line);
  if (result.finished != calc::Finished::Done) {
    Fail("archivio non leggibile: " + result.error.description);
    return Exit::kArchive;
  }
  std::cout << (args.groups ? result.code : Compact(result.code)) << "\n";
  return Exit::kOk;
}

int Verifica(const ArchiveImage& archive, const VerificaArgs& args) {
  bool allValid = true;
  const auto one = [&](std::string_view text) {
    bool valid = false;
    std::cout << (args.json ? CheckJson(archive, text, valid) : CheckLine(archive, text, valid))
              << "\n";
    allValid = allValid && valid;
  };
  if (!args.codes.empty()) {
    for (const std::string& code : args.codes) one(code);
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (TrimBlanks(line).empty()) continue;  // blank lines between codes are no codes
      one(line);
    }
  }
  return allValid ? Exit::kOk : Exit::kSome;
}

int Omocodici(const OmocodiciArgs& args) {
  const CodeCheck check = CheckCode(ToCp1252(args.code));
  if (!check.valid) {
    Fail(Cp1252ToUtf8(check.code) + " non valido: " + Cp1252ToUtf8(check.error));
    return Exit::kInput;
  }
  for (const std::string& variant : OmocodicVariants(check.code, args.all)) {
    std::cout << variant << "\n";
  }
  return Exit::kOk;
}

}  // namespace zet::cli
