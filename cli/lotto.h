// A whole list of people at once: every row comes back, in order, with its code or the reason
// it has none.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "archive/archive.h"
#include "lists/csv.h"

namespace zet::cli {

struct LottoOptions {
  bool verify = false;  // the list holds codice_fiscale: check it against the computed code
  // Called every few thousand rows and at the end, with the rows and input bytes done so far.
  std::function<void(std::uint64_t rows, std::uint64_t bytes)> progress;
};

struct LottoOutcome {
  // 0 every row ok (and its code coincides), 1 some row not, 2 the list was refused.
  int status = 0;
  std::string refusal;  // UTF-8; why the list was refused
  std::uint64_t rows = 0;
};

LottoOutcome RunLotto(const ArchiveImage& archive, lists::ReadFn read, lists::WriteFn write,
                      const LottoOptions& options);

}  // namespace zet::cli
