// What the commands of zet-cf share. Each command declares its arguments and its callback in
// its own file (command_calcola.cpp, ...) through its Add function; main only builds the
// program, adds the commands and returns the status the command left.
#pragma once
#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "cli/archive_file.h"

namespace zet::cli {

struct Exit {
  static constexpr int kOk = 0;
  static constexpr int kSome = 1;      // verifica, lotto: some code or row is not right
  static constexpr int kInput = 2;     // a value or a list refused; a read or write failed
  static constexpr int kSeveral = 3;   // several places fit
  static constexpr int kNotFound = 4;  // no place fits, or too many
  static constexpr int kArchive = 5;
  static constexpr int kUsage = 64;
};

// The longest text an argument or a line of input may hold: nobody's name, place or code
// comes near it, and a longer one is a mistake, not a person.
inline constexpr std::size_t kMaxText = 1000;

// "cognome: più di 1000 caratteri" when text is longer than kMaxText.
std::optional<std::string> TooLong(std::string_view what, std::string_view text);

// The program's options shared by every command, and what the command leaves.
class Program {
 public:
  std::string archivePath;  // --archivio; empty: COMUNI.ZET beside the program
  int status = Exit::kOk;

  // The archive, read once; nullptr after its message, with status set.
  const PlaceIndex* Archive();
  // The same with where it came from; no archive after the message.
  const LoadedArchive* Loaded();

 private:
  std::optional<LoadedArchive> loaded_;
};

// "zet-cf: message" on standard error, every control character shown escaped.
void Fail(std::string_view message);

// Standard output with every write checked. Writes are gathered and go out at Flush (and when
// many have gathered); after one failed, nothing more is written, and End words the failure.
class Output {
 public:
  explicit Output(int fd = 1) : fd_(fd) {}
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view bytes);
  void Line(std::string_view text);  // text and a line end
  // Sends what has gathered, so that a reader waiting for it gets it now.
  void Flush();
  // The command's status, or kInput after a message when some write failed.
  [[nodiscard]] int End(int status);

 private:
  int fd_;
  std::string pending_;
  int error_ = 0;
};

void AddCalcola(CLI::App& app, Program& program);
void AddVerifica(CLI::App& app, Program& program);
void AddOmocodici(CLI::App& app, Program& program);
void AddLotto(CLI::App& app, Program& program);
void AddArchivio(CLI::App& app, Program& program);

}  // namespace zet::cli
