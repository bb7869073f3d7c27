// zet-cf run through the shell as a user runs it: its exit status and what it wrote.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zet::testing {

struct Ran {
  int status = -1;
  std::string out, err;
};

// One shell word, whatever the text holds.
inline std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell line with its standard output and error sent to files in `dir`.
inline Ran RunShell(const std::string& line, const std::string& dir) {
  const std::string out = dir + "/out", err = dir + "/err";
  const int raw = std::system((line + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

}  // namespace zet::testing
