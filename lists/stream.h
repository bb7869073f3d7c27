// A CSV list computed as it streams by, for `zet-cf lotto`: flat memory, the same row core and
// the same written form as a document saved as CSV.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "lists/csv.h"
#include "lists/document.h"
#include "lists/header.h"
#include "lists/parallel.h"

namespace zet::lists {

struct StreamOptions {
  bool verify = false;
  bool monthFirst = false;
  // The user's word on which column is which, over what the header's words say.
  std::vector<ColumnChoice> columns = {};
  // Called every few thousand rows and at the end, with the rows and input bytes done so far.
  std::function<void(std::uint64_t rows, std::uint64_t bytes)> progress;
  // Set from another thread, the list ends within a few thousand rows, refused as stopped.
  StopFlag stop = nullptr;
};

struct StreamOutcome {
  std::string refusal;  // UTF-8; set: the list was refused (what was written means nothing)
  bool stopped = false;  // refused as StreamOptions::stop asked
  bool monthFirstFound = false;
  bool columnsUnclear = false;  // a column of two roles, or a role of two columns
  std::vector<std::string> warnings;
  Summary summary;
  std::uint64_t lines = 0;  // line ends read: a read error happened on line lines + 1
};

// Reads the list, writes it back with each row's code, esito and messaggio. Messages are
// written in the list's own encoding (Windows-1252 in, Windows-1252 out); until the encoding
// and the date order show, a few rows wait in memory.
StreamOutcome StreamList(const ArchiveImage& archive, ReadFn read, WriteFn write,
                         const StreamOptions& options);

}  // namespace zet::lists
