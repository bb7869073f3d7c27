// The four commands of zet-cf, each returning the program's exit status.
#pragma once
#include <string>
#include <vector>

#include "archive/archive.h"

namespace zet::cli {

struct Exit {
  static constexpr int kOk = 0;
  static constexpr int kSome = 1;      // verifica, lotto: some code or row is not right
  static constexpr int kInput = 2;     // a value or a list refused
  static constexpr int kSeveral = 3;   // several places fit
  static constexpr int kNotFound = 4;  // no place fits, or too many
  static constexpr int kArchive = 5;
  static constexpr int kUsage = 64;
};

struct CalcolaArgs {
  std::string surname, firstName, date, sex, comune, province;
  bool groups = false;
  int choice = -1;  // -1: none given
};
int Calcola(const ArchiveImage& archive, const CalcolaArgs& args);

struct VerificaArgs {
  std::vector<std::string> codes;
  bool json = false;
};
int Verifica(const ArchiveImage& archive, const VerificaArgs& args);

struct OmocodiciArgs {
  std::string code;
  bool all = false;
};
int Omocodici(const OmocodiciArgs& args);

}  // namespace zet::cli
