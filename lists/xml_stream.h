// An XML part read as a stream by expat, with where each event's bytes stand: what a workbook's
// sheet is read by, to be written back as its own bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lists/parallel.h"

namespace zet::lists::parts {

// A name without its namespace prefix: "x:row" is a row.
std::string_view LocalName(const char* name);
const char* Attribute(const char** attributes, std::string_view wanted);

// How a part's reading ended.
enum class Parsed {
  Read,     // to its end, or to where the reader had enough
  NotRead,  // not well-formed, or refused by the reader
  Stopped,  // stop was set
};

// An XML part read as a stream by expat: the reader says what it does with each element and
// which text it wants. A part that declares entities, or an encoding other than UTF-8, is not
// read (new cells are written in UTF-8 among its bytes).
class StreamReader {
 public:
  virtual ~StreamReader() = default;
  Parsed Parse(std::string_view xml) { return Parse({xml}); }
  // The pieces read one after the other as one document.
  Parsed Parse(std::initializer_list<std::string_view> pieces);
  // The reading ends, Stopped, once stop is set: it is looked at every few hundred kilobytes.
  void StopWhen(StopFlag stop) { stop_ = stop; }

 protected:
  virtual void OnStart(std::string_view name, const char** attributes) = 0;
  virtual void OnEnd(std::string_view name) = 0;

  // Text is taken only where a reader asks for it: elsewhere expat does not hand it over.
  void Into(std::string* target);
  void Refuse();
  // The reading ends here, read: the rest is not wanted.
  void Enough();
  // Where the current event's bytes begin, and how many they are (0 for the end of an element
  // written <x/>, which is no event of its own).
  std::size_t Here() const;
  std::size_t Length() const;

 private:
  static void Entity(void* self, const char*, int, const char*, int, const char*, const char*,
                     const char*, const char*);
  static void Declaration(void* self, const char*, const char* encoding, int);
  static void Start(void* self, const char* name, const char** attributes);
  static void End(void* self, const char* name);
  static void Text(void* self, const char* text, int length);

  void* parser_ = nullptr;
  std::uint64_t events_ = 0;  // elements begun and ended
  std::string* into_ = nullptr;
  bool refused_ = false;
  bool enough_ = false;
  StopFlag stop_ = nullptr;
};

}  // namespace zet::lists::parts
